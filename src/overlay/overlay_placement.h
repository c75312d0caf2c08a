#pragma once

#include "platform/windows/window_system.h"

#include <QCoro/QCoroTask>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QScreen;
struct ActiveMeetingData;

// Where the overlay panel's prompts go: the top-right corner of the available area of the screen
// that shows the meeting's window, else of the primary screen. The assistant pill goes to that
// corner too, lowered by a gap that depends on the meeting's application, and the instant-answer
// panel near the top, centred; each of the two is remembered where it was first put (or last
// dragged) until the positions are cleared. Coordinates are the desktop's (origin top left,
// y down), as the window layer reports frames.
class OverlayPlacement
{
public:
    // The window system is not owned and outlives the placement.
    explicit OverlayPlacement(WindowSystem &windows);

    static constexpr QSize kAssistantSize{204, 72};
    static constexpr QSize kInstantAnswerSize{632, 700};

    // The pill of that size: at its remembered origin; else 20 in from the right edge of the area
    // and lowered by the top gap, and that origin is remembered.
    QCoro::Task<QRect> assistantFrame(std::optional<ActiveMeetingData> meeting, QSize size = kAssistantSize);
    // The instant-answer panel: at its remembered origin; else centred, 10 down from the top of
    // the area, and that origin is remembered.
    QCoro::Task<QRect> instantAnswerFrame(std::optional<ActiveMeetingData> meeting);
    // The pill's distance from the top of the area: 300 for a meeting in a browser, 120 in Zoom,
    // 90 in Microsoft Teams, 20 for anything else or without a meeting window.
    static int assistantTopGap(const std::optional<ActiveMeetingData> &meeting);

    const std::optional<QPoint> &assistantPosition() const { return m_assistantPosition; }
    const std::optional<QPoint> &instantAnswerPosition() const { return m_instantAnswerPosition; }
    void setAssistantPosition(std::optional<QPoint> origin) { m_assistantPosition = origin; }
    void setInstantAnswerPosition(std::optional<QPoint> origin) { m_instantAnswerPosition = origin; }
    // Forgets both positions: the next pill and panel are placed afresh.
    void clearRememberedPositions();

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
    std::optional<QPoint> m_assistantPosition;
    std::optional<QPoint> m_instantAnswerPosition;
};
