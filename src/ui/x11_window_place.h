#pragma once

#include <QPoint>

#include <optional>

class QWidget;

// Where a top-level window was on the X server, in its device pixels, given back to it while it
// is hidden, to be mapped there again. Qt places a window from its logical position, rounded from
// the server's at a fractional display scale (at 1.5, device pixel 1 is logical 1, which Qt puts
// at device pixel 2): placed again by Qt, it may come back a device pixel off. Nothing off an X
// server.
class X11WindowPlace
{
public:
    // Notes where the window is on the server now: called before it is hidden, while it still
    // shows there (unmapped, it is the window manager's to take out of its frame and put elsewhere).
    void remember(const QWidget &window);
    // Puts the hidden window at the noted place before it is mapped, and forgets the place.
    void restore(const QWidget &window);

private:
    std::optional<QPoint> m_place;
};
