#pragma once

#include "session/meeting_window_data.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

class Clock;
class WindowSystem;

// Whether the window to look at exists, as one read of the window list found it.
enum class WindowPresence {
    onScreen, // listed, on screen, owned by the application asked about
    gone,     // not listed, minimised, on another desktop, or owned by another application
    unknown,  // the window list could not be read: nothing can be said
};

// Reads the window list for the meeting side: the frontmost usable window of the frontmost
// application, whether it is a meeting window, and whether a window seen earlier is still on
// screen. Keeps nothing between calls; each call reads the list once.
class MeetingWindowInspector
{
public:
    // Neither is owned; both outlive the inspector and every call it makes.
    MeetingWindowInspector(WindowSystem &windowSystem, const Clock &clock);

    // The frontmost application's frontmost window that is on screen and has a usable title
    // (not empty, not "Item", "StatusIndicator", "Item-…" or "_…"), with the browser's name
    // taken off the title. None when there is no such window, no frontmost application, or the
    // list cannot be read (logged).
    QCoro::Task<std::optional<MeetingWindowData>> currentWindowData();
    // currentWindowData() when a meeting handler recognises it, else none.
    QCoro::Task<std::optional<MeetingWindowData>> currentMeetingWindow();
    // Whether the window with that number, owned by that application, is on screen. The title
    // is not looked at. A failed read (logged) is `unknown`, never `gone`.
    QCoro::Task<WindowPresence> windowExists(quint32 windowID, QString bundleID);

private:
    WindowSystem &m_windowSystem;
    const Clock &m_clock;
};
