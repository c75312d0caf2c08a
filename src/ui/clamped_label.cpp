#include "ui/clamped_label.h"

#include <QPainter>
#include <QTextLayout>

#include <cmath>

ClampedLabel::ClampedLabel(const QString &text, const QFont &font, int maxLines, QWidget *parent)
    : StyledLabel(text, font, parent)
    , m_maxLines(qMax(1, maxLines))
{
    wrapped();
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

namespace {

// The widest the label asks to be, the text then wrapping at this width.
constexpr int kWidestHint = 400;

void wrapAtWords(QTextLayout &layout)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
}

} // namespace

int ClampedLabel::oneLineWidth() const
{
    // Measured by the layout that wraps the text, in fractions of a pixel and rounded up: at this
    // width the text fits on the one line (a width in whole pixels from the font's metrics can
    // fall short of it by a fraction and wrap the last word).
    QTextLayout layout(text(), font());
    wrapAtWords(layout);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    qreal width = 0;
    if (line.isValid()) {
        line.setNumColumns(int(text().size()));
        width = line.naturalTextWidth();
    }
    layout.endLayout();
    return int(std::ceil(width));
}

QStringList ClampedLabel::linesFor(int width) const
{
    QStringList lines;
    const QString content = text();
    QTextLayout layout(content, font());
    wrapAtWords(layout);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == m_maxLines - 1) {
            // The last line allowed takes the rest of the text, elided when it is too long.
            const QString rest = content.mid(line.textStart()).simplified();
            lines.append(fontMetrics().elidedText(rest, Qt::ElideRight, width));
            break;
        }
        lines.append(content.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

int ClampedLabel::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int lines = qMax<qsizetype>(1, linesFor(width - margins.left() - margins.right()).size());
    return int(lines) * fontMetrics().lineSpacing() + margins.top() + margins.bottom();
}

QSize ClampedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    const int width = qMin(oneLineWidth() + margins.left() + margins.right(), kWidestHint);
    return {width, heightForWidth(width)};
}

QSize ClampedLabel::minimumSizeHint() const
{
    return {0, fontMetrics().lineSpacing()};
}

void ClampedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    const int lineHeight = fontMetrics().lineSpacing();
    int top = area.top();
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    for (const QString &line : linesFor(area.width())) {
        painter.drawText(QRect(area.left(), top, area.width(), lineHeight), int(horizontal | Qt::AlignVCenter), line);
        top += lineHeight;
    }
}

#include "moc_clamped_label.cpp"
