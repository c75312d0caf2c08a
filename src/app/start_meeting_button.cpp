#include "app/start_meeting_button.h"

#include "ui/color.h"
#include "ui/font.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHorizontalPadding = 20;
constexpr int kVerticalPadding = 8;
constexpr qreal kRadius = 8;
constexpr qreal kHoverScale = 1.02;
} // namespace

StartMeetingButton::StartMeetingButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setText(QStringLiteral("Start Meeting"));
    setObjectName(QStringLiteral("startMeeting"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont StartMeetingButton::labelFont() const
{
    return Font::system(13, QFont::Bold);
}

QSize StartMeetingButton::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    // Room for the slight growth under the pointer.
    return QSize(qCeil((metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding) * kHoverScale),
                 qCeil((metrics.height() + 2 * kVerticalPadding) * kHoverScale));
}

void StartMeetingButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal scale = m_isHovered ? kHoverScale : 1.0;
    const QSizeF base = QSizeF(size()) / kHoverScale;
    const QSizeF shown = base * scale;
    const QRectF shape(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    QColor fill = Color::accentPrimary().current();
    if (m_isHovered)
        fill.setAlphaF(fill.alphaF() * 0.9f);
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    painter.fillPath(path, fill);
    painter.setPen(Qt::white);
    painter.setFont(labelFont());
    painter.drawText(shape, Qt::AlignCenter, text());
}

void StartMeetingButton::enterEvent(QEnterEvent *event)
{
    m_isHovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void StartMeetingButton::leaveEvent(QEvent *event)
{
    m_isHovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
