/*
 * Paints one line elided to the current width and keeps the tool tip in step. setText and resizes
 * recompute the tool tip, which is set only while the full text is wider than the widget.
 */
#include "ui/elided_label.h"

#include "ui/theme_binding.h"

#include <QFontMetrics>
#include <QPainter>

ElidedLabel::ElidedLabel(const QString &text, const QFont &font, const DynamicColor &color, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
{
    setFont(font);
    ThemeBinding::bindPalette(this, QPalette::WindowText, color);
    // Fixed vertically, so the height stays the font's line height from sizeHint.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString &text)
{
    m_text = text;
    // The size hint is the text's full width, so layouts must ask for it again.
    updateGeometry();
    updateToolTip();
    update();
}

void ElidedLabel::setTextOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(m_text), metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    // A minimum width of 0 lets layouts shrink the label to any width, with elision covering the
    // rest.
    return {0, QFontMetrics(font()).height()};
}

void ElidedLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.setPen(palette().color(QPalette::WindowText));
    const QString shown = QFontMetrics(font()).elidedText(m_text, Qt::ElideRight, width());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

void ElidedLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::updateToolTip()
{
    const bool cut = QFontMetrics(font()).horizontalAdvance(m_text) > width();
    // Tool tips read markup; the text is escaped inside a paragraph so it shows as written.
    setToolTip(cut ? QStringLiteral("<p>") + m_text.toHtmlEscaped() + QStringLiteral("</p>") : QString());
}

#include "moc_elided_label.cpp"
