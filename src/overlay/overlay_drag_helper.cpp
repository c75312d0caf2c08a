#include "overlay/overlay_drag_helper.h"

#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"

#include <QMouseEvent>
#include <QWidget>

#include <cmath>

OverlayDragHelper::OverlayDragHelper(QWidget &handle, OverlayPanel &panel, OverlayPlacement &placement,
                                     MeetingViewMode mode)
    : QObject(&handle)
    , m_handle(handle)
    , m_panel(panel)
    , m_placement(placement)
    , m_mode(mode)
{
    // The view's own cursor: nothing to restore when the view leaves the panel.
    m_handle.setCursor(Qt::OpenHandCursor);
    m_handle.installEventFilter(this);
}

bool OverlayDragHelper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != &m_handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: { // a second click soon after the first is a press like any other
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            m_pressPosition = mouse->globalPosition().toPoint();
        return false;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (m_pressPosition && (mouse->buttons() & Qt::LeftButton))
            pointerMoved(mouse->globalPosition().toPoint());
        return false;
    }
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressPosition)
            return false;
        const bool wasDragging = m_isDragging;
        if (wasDragging) // where the pointer lets go, also after a move that was not told
            pointerMoved(mouse->globalPosition().toPoint());
        released(m_handle.mapFromGlobal(*m_pressPosition)); // a click counts where it was pressed
        return wasDragging;                                 // the end of a drag is no click for the view either
    }
    default:
        return false;
    }
}

void OverlayDragHelper::pointerMoved(QPoint globalPosition)
{
    // Within 2 pixels of the press nothing moves, also when the pointer comes back during a drag.
    const QPoint translation = globalPosition - *m_pressPosition;
    if (std::hypot(translation.x(), translation.y()) <= kClickTolerance)
        return;
    const QRect frame = m_panel.frame();
    if (!m_isDragging) {
        m_isDragging = true;
        m_initialWindowOrigin = frame.topLeft();
        m_handle.setCursor(Qt::ClosedHandCursor);
    }
    // The panel follows the pointer from the press: the point of the view that was taken stays
    // under the pointer, however far the first move the pointer reports went.
    m_panel.setFrame(QRect(m_initialWindowOrigin + translation, frame.size()));
}

void OverlayDragHelper::released(QPoint position)
{
    const bool wasDragging = m_isDragging;
    m_pressPosition.reset();
    m_isDragging = false;
    if (!wasDragging) {
        Q_EMIT clicked(position);
        return;
    }
    m_handle.setCursor(Qt::OpenHandCursor);
    // Dropped partly off the screens: it comes back wholly onto them, within reach.
    const QRect frame = OverlayPlacement::onScreens(m_panel.frame());
    if (frame != m_panel.frame())
        m_panel.setFrame(frame);
    m_placement.rememberPosition(m_mode, frame.topLeft());
}

#include "moc_overlay_drag_helper.cpp"
