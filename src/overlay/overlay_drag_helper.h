#pragma once

#include "overlay/meeting_view_mode.h"

#include <QObject>
#include <QPoint>

#include <optional>

class OverlayPanel;
class OverlayPlacement;
class QWidget;

// Lets the user drag the overlay panel by a view shown in it (the assistant pill, the
// instant-answer panel). A press that moves the pointer more than 2 pixels from where it began
// drags the whole panel, which follows the pointer: the point that was pressed stays under it, and
// the panel lands where the pointer lets go (its frame goes with it, so the panel keeps the place
// the user chose); at the release the panel is brought wholly onto the screens if it
// was dropped partly off them, and its origin is remembered for `mode`, so the next show of that
// view comes back there. A press and release within 2 pixels is a click, which the view handles
// (`clicked`); every click counts, also the second of a double click. Moves the application makes
// itself are never remembered. The view shows the open hand, and the closed hand while dragging.
class OverlayDragHelper : public QObject
{
    Q_OBJECT

public:
    static constexpr int kClickTolerance = 2;

    // Watches `handle` (and is deleted with it); `panel` and `placement` outlive the handle.
    OverlayDragHelper(QWidget &handle, OverlayPanel &panel, OverlayPlacement &placement, MeetingViewMode mode);

    bool isDragging() const { return m_isDragging; }

Q_SIGNALS:
    // A press and release that never went beyond 2 pixels; `position` is where the press began,
    // in the handle.
    void clicked(QPoint position);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pointerMoved(QPoint globalPosition);
    void released(QPoint position);

    QWidget &m_handle;
    OverlayPanel &m_panel;
    OverlayPlacement &m_placement;
    const MeetingViewMode m_mode;
    std::optional<QPoint> m_pressPosition; // global, while the button is down
    bool m_isDragging = false;
    QPoint m_initialWindowOrigin;
};
