/*
 * Sizes itself to its text plus padding, fixed in both directions, and paints a rounded fill with
 * the text centred inside the padding. Both colours are resolved from their tokens on each paint.
 */
#include "ui/pill_label.h"

#include <QPainter>
#include <QPainterPath>

PillLabel::PillLabel(const QString &text, const QFont &font, const DynamicColor &foreground, const DynamicColor &fill,
                     const QMargins &padding, qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_font(font)
    , m_foreground(foreground)
    , m_fill(fill)
    , m_padding(padding)
    , m_cornerRadius(cornerRadius)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize PillLabel::sizeHint() const
{
    const QFontMetrics metrics(m_font);
    // For example, text 40 wide and 16 high with padding 6, 2, 6, 2 gives 52 by 20.
    return QSize(metrics.horizontalAdvance(m_text) + m_padding.left() + m_padding.right(),
                 metrics.height() + m_padding.top() + m_padding.bottom());
}

void PillLabel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    painter.fillPath(shape, m_fill.current());
    painter.setFont(m_font);
    painter.setPen(m_foreground.current());
    painter.drawText(rect().marginsRemoved(m_padding), Qt::AlignCenter, m_text);
}
