/*
 * Caps how far a running animation may get ahead of the last frame its canvas painted: the paint
 * event records the time drawn, and the value-changed handler asks holdBack whether to set the
 * clock back instead of showing the new value.
 */
#include "ui/frame_pacing.h"

#include <QVariantAnimation>
#include <QWidget>
#include <QWindow>

#include <algorithm>

FramePacing::FramePacing(QVariantAnimation &animation, const QWidget &canvas)
    : m_animation(animation)
    , m_canvas(canvas)
{
}

void FramePacing::frameDrawn()
{
    m_shownTime = m_animation.currentTime();
}

bool FramePacing::holdBack()
{
    // One step is a sixth of the duration, at least 1 ms: for 300 ms with a frame drawn at 40, the
    // clock may reach 90.
    const int limit = m_shownTime + std::max(1, m_animation.duration() / kLeastFrames);
    if (m_animation.state() != QAbstractAnimation::Running || m_animation.currentTime() <= limit || !isOnScreen())
        return false;
    m_animation.setCurrentTime(limit);
    return true;
}

bool FramePacing::isOnScreen() const
{
    const QWindow *handle = m_canvas.window()->windowHandle();
    if (!m_canvas.isVisible() || !handle || !handle->isExposed())
        return false;
    if (m_canvas.height() > 0)
        return !m_canvas.visibleRegion().isEmpty();
    const QWidget *parent = m_canvas.parentWidget();
    return parent && parent->visibleRegion().intersects(QRect(m_canvas.pos(), QSize(std::max(1, m_canvas.width()), 1)));
}
