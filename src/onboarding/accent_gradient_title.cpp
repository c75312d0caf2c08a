/*
 * Paints a bold, centred, word-wrapped title with a horizontal gradient from the accent colour to
 * 80 % of its alpha. layOut is the one place lines are placed, each kLineSpacing further apart
 * than the font sets them. heightForWidth, sizeHint and minimumSizeHint measure with it and
 * paintEvent draws the same layout, so the measured and painted heights agree.
 */
#include "onboarding/accent_gradient_title.h"

#include "ui/color.h"
#include "ui/theme_binding.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

AccentGradientTitle::AccentGradientTitle(const QString &text, int pixelSize, QWidget *parent)
    : StyledLabel(text, pixelSize, QFont::Bold, parent)
{
    setObjectName(QStringLiteral("accentGradientTitle"));
    centred();
    // A theme change repaints the title, since the accent is read again at every paint.
    ThemeBinding::bind(this, QStringLiteral("gradient"), [this](ColorScheme) { update(); });
}

int AccentGradientTitle::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    QTextLayout layout;
    return layOut(layout, width - margins.left() - margins.right()) + margins.top() + margins.bottom();
}

QSize AccentGradientTitle::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // The size hint asks for the whole text on one line, and for the height that width gives.
    const int width = fontMetrics().horizontalAdvance(text()) + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

QSize AccentGradientTitle::minimumSizeHint() const
{
    const int width = StyledLabel::minimumSizeHint().width();
    return {width, heightForWidth(width)};
}

void AccentGradientTitle::paintEvent(QPaintEvent *)
{
    const QRect area = contentsRect();
    QTextLayout layout;
    layOut(layout, area.width());
    // The gradient spans the text as drawn, not the whole label.
    QRectF drawn;
    for (int index = 0; index < layout.lineCount(); ++index)
        drawn |= layout.lineAt(index).naturalTextRect();
    const QColor accent = Color::accentPrimary().current();
    QColor faded = accent;
    faded.setAlphaF(accent.alphaF() * 0.8f);
    QLinearGradient gradient(area.left() + drawn.left(), 0, area.left() + drawn.right(), 0);
    gradient.setColorAt(0, accent);
    gradient.setColorAt(1, faded);
    QPainter painter(this);
    // A pen of width 0 is cosmetic; QTextLayout draws the glyphs with the pen's brush, which is
    // the gradient here.
    painter.setPen(QPen(QBrush(gradient), 0));
    layout.draw(&painter, area.topLeft());
}

int AccentGradientTitle::layOut(QTextLayout &layout, int width) const
{
    layout.setText(text());
    layout.setFont(font());
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    const qreal pitch = QFontMetricsF(font()).lineSpacing() + kLineSpacing;
    qreal top = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, top));
        top += pitch;
    }
    layout.endLayout();
    // For n lines the height is n·pitch − kLineSpacing. For example, with a line spacing of 29,
    // the pitch is 39 and two lines give 78 − 10 = 68; the max keeps the result from going
    // negative when no line is made.
    return qCeil(std::max<qreal>(top - kLineSpacing, 0));
}

#include "moc_accent_gradient_title.cpp"
