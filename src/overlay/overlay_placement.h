#pragma once

#include "overlay/meeting_view_mode.h"
#include "platform/windows/window_system.h"
#include "ui/device_pixels.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QScreen;
struct ActiveMeetingData;

// Where the overlay panel goes: the assistant pill in the top-right corner of the available area
// of the screen that shows the meeting's window (else of the primary screen), lowered by a gap
// that depends on the meeting's application; the instant-answer panel centred near the top of
// that area; prompts in its top-right corner. The pill and the instant-answer panel come back at
// their remembered origins (the first frame computed, or where the user last dragged them) until
// the positions are cleared; a remembered frame is always brought back inside the screens there
// are now, so nothing returns off-screen after a monitor was unplugged; an origin remembered before
// the display scale changed (the desktop's DPI) is where it showed on its screen, in the new scale's
// pixels. Coordinates are the desktop's (origin top left, y down), as the window layer reports
// frames.
class OverlayPlacement
{
public:
    static constexpr QSize kAssistantSize{204, 72};
    static constexpr QSize kInstantAnswerSize{632, 700};

    // The window system is not owned and outlives the placement.
    explicit OverlayPlacement(WindowSystem &windows);

    // The pill's frame: its remembered origin, else 20 in from the right edge and the meeting
    // application's gap down from the top of the area (then remembered).
    QCoro::Task<QRect> assistantFrame(std::optional<ActiveMeetingData> meeting);
    // The instant-answer panel's frame: its remembered origin, else centred, 10 down from the top
    // of the area (then remembered).
    QCoro::Task<QRect> instantAnswerFrame(std::optional<ActiveMeetingData> meeting);
    // A prompt of `size`, 20 in from the right edge and 40 down from the top of the area. Nothing
    // is remembered.
    QCoro::Task<QRect> promptFrame(std::optional<ActiveMeetingData> meeting, QSize size);

    // The screen showing the meeting's window; none without a meeting window or when it is gone.
    QCoro::Task<QScreen *> screenForMeeting(std::optional<ActiveMeetingData> meeting);
    // The window's frame in Qt's coordinates: the window with that number, else the application's first window on
    // screen; none when neither exists or the list cannot be read.
    QCoro::Task<std::optional<QRect>> meetingWindowFrame(QString bundleIdentifier, std::optional<WindowId> windowId);

    std::optional<QPoint> assistantPosition() const { return logical(m_assistantPosition); }
    std::optional<QPoint> instantAnswerPosition() const { return logical(m_instantAnswerPosition); }
    // The remembered origin of the panel of `mode` (none for hidden).
    std::optional<QPoint> position(MeetingViewMode mode) const;
    // Remembers where the panel of `mode` now is (hidden remembers nothing).
    void rememberPosition(MeetingViewMode mode, QPoint origin);
    // Forgets both positions (the overlay was hidden).
    void clearPositions();

    // The pill's gap below the top of the area for the meeting's application: 300 for a
    // browser, 120 for Zoom, 90 for Teams, else (and without a meeting window) 20.
    static int assistantTopGap(const std::optional<ActiveMeetingData> &meeting);
    // The first screen holding the frame's centre, else the first it overlaps.
    static QScreen *screenContaining(const QRect &frame);
    // The available area of the screen, else of the primary screen, else 1280 by 800 at the origin.
    static QRect area(const QScreen *screen);
    // `frame` moved (never resized) so that it lies inside one of `areas`: the area that holds its
    // centre, else the one it overlaps most, else the nearest. Unchanged without areas.
    static QRect keptInside(const QRect &frame, const QList<QRect> &areas);
    // `frame` brought inside the available areas of the screens there are now.
    static QRect onScreens(const QRect &frame);

private:
    static std::optional<QPoint> logical(const std::optional<ScaledPoint> &position);

    WindowSystem &m_windows;
    std::optional<ScaledPoint> m_assistantPosition;
    std::optional<ScaledPoint> m_instantAnswerPosition;
};
