/*
 * Paints the button itself and eases a hover progress between 0 and 1 over 150 ms as the pointer
 * enters and leaves. Each animation step stores the progress and repaints, and paintEvent derives
 * both the shape's scale and the fill's opacity from that one value. sizeHint reserves the fully
 * grown size, so the resting shape is drawn shrunk inside the widget and the hover growth never
 * spills past its edges.
 */
#include "app/start_meeting_button.h"

#include "ui/color.h"
#include "ui/focus_ring.h"
#include "ui/font.h"
#include "ui/motion.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

namespace {
constexpr int kHorizontalPadding = 20;
constexpr int kVerticalPadding = 8;
constexpr qreal kRadius = 8;
constexpr qreal kHoverScale = 1.02;
constexpr qreal kHoverOpacity = 0.9;
constexpr int kHoverMilliseconds = 150;
} // namespace

StartMeetingButton::StartMeetingButton(QWidget *parent)
    : QAbstractButton(parent)
    , m_hoverAnimation(new QVariantAnimation(this))
{
    m_hoverAnimation->setDuration(kHoverMilliseconds);
    m_hoverAnimation->setEasingCurve(Motion::easeInOut());
    // Every eased value lands here, so the progress and the painting follow the curve frame by
    // frame.
    connect(m_hoverAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_hoverProgress = value.toReal();
        update();
    });
    setText(QStringLiteral("Start Meeting"));
    setObjectName(QStringLiteral("startMeeting"));
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The ring follows the shape's own corner radius.
    FocusRing::attach(this, kRadius);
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
    // Progress 0.5 gives a scale of 1 + 0.02 × 0.5 = 1.01.
    const qreal scale = 1.0 + (kHoverScale - 1.0) * m_hoverProgress;
    // The widget already holds the grown size, so the resting shape is the widget shrunk by 1.02.
    // For example, a width of 102 gives a resting width of 100, and at full hover it is back to
    // 102.
    const QSizeF base = QSizeF(size()) / kHoverScale;
    const QSizeF shown = base * scale;
    const QRectF shape(QPointF((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
    QColor fill = Color::accentPrimary().current();
    // The accent keeps its own alpha at rest. Fully hovered, the alpha is multiplied by 0.9.
    fill.setAlphaF(fill.alphaF() * (1.0 - (1.0 - kHoverOpacity) * m_hoverProgress));
    QPainterPath path;
    path.addRoundedRect(shape, kRadius, kRadius);
    painter.fillPath(path, fill);
    painter.setPen(Qt::white);
    painter.setFont(labelFont());
    painter.drawText(shape, Qt::AlignCenter, text());
}

void StartMeetingButton::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QAbstractButton::enterEvent(event);
}

void StartMeetingButton::leaveEvent(QEvent *event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void StartMeetingButton::setHovered(bool hovered)
{
    m_isHovered = hovered;
    // Restarting from the current progress lets a leave during an enter reverse smoothly from
    // where it is, with no jump to either end.
    m_hoverAnimation->stop();
    m_hoverAnimation->setStartValue(m_hoverProgress);
    m_hoverAnimation->setEndValue(hovered ? 1.0 : 0.0);
    m_hoverAnimation->start();
}

#include "moc_start_meeting_button.cpp"
