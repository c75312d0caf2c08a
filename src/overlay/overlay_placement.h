#pragma once

#include "platform/windows/window_system.h"

#include <QCoro/QCoroTask>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QScreen;
struct ActiveMeetingData;

// Where the overlay panel's prompts go: the top-right corner of the available area of the screen
// that shows the meeting's window, else of the primary screen. Coordinates are the desktop's
// (origin top left, y down), as the window layer reports frames.
class OverlayPlacement
{
public:
    // The window system is not owned and outlives the placement.
    explicit OverlayPlacement(WindowSystem &windows);

    // A prompt of `size`, 20 in from the right edge and 40 down from the top of the area.
    QCoro::Task<QRect> promptFrame(std::optional<ActiveMeetingData> meeting, QSize size);
    // The screen showing the meeting's window; none without a meeting window or when it is gone.
    QCoro::Task<QScreen *> screenForMeeting(std::optional<ActiveMeetingData> meeting);
    // The window's frame: the window with that number, else the application's first window on
    // screen; none when neither exists or the list cannot be read.
    QCoro::Task<std::optional<QRect>> meetingWindowFrame(QString bundleIdentifier, std::optional<WindowId> windowId);

    // The first screen holding the frame's centre, else the first it overlaps.
    static QScreen *screenContaining(const QRect &frame);
    // The available area of the screen, else of the primary screen, else 1280 by 800 at the origin.
    static QRect area(const QScreen *screen);

private:
    WindowSystem &m_windows;
};
