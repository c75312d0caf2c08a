/*
 * Answers three questions for meeting detection, each from one read of the window system's list.
 * currentWindowData() takes the frontmost application, awaits the list, and returns the first
 * on-screen, usably titled window owned by that application, with the title cleaned by
 * BrowserWindowTitle. currentMeetingWindow() keeps that result only when the shared registry finds
 * a handler for it. windowExists() scans a fresh list for one window number and owner. A failed
 * list read is logged and turned into an empty or unknown answer, so no window-system error leaves
 * these coroutines.
 */
#include "detection/meeting_window_inspector.h"

#include "app/diagnostics.h"
#include "detection/browser_window_title.h"
#include "detection/meeting_app_registry.h"
#include "platform/clock/clock.h"
#include "platform/windows/window_system.h"

namespace {

// Status items, overlays and other helper windows that carry no page or meeting title.
bool hasUsableTitle(const QString &title)
{
    return !title.isEmpty() && !title.startsWith(QLatin1String("Item-")) && title != QLatin1String("Item")
        && title != QLatin1String("StatusIndicator") && !title.startsWith(QLatin1Char('_'));
}

} // namespace

MeetingWindowInspector::MeetingWindowInspector(WindowSystem &windowSystem, const Clock &clock)
    : m_windowSystem(windowSystem)
    , m_clock(clock)
{
}

QCoro::Task<std::optional<MeetingWindowData>> MeetingWindowInspector::currentWindowData()
{
    const std::optional<WindowApplication> frontmost = m_windowSystem.frontmostApplication();
    // An empty bundle identifier is treated like no frontmost application; otherwise windows with
    // empty owner identifiers could match it.
    if (!frontmost || frontmost->bundleIdentifier.isEmpty())
        co_return std::nullopt;
    // Nothing of this object is touched after the wait: only what it holds, which outlives it.
    const Clock &clock = m_clock;
    QList<WindowInfo> windows;
    try {
        windows = co_await m_windowSystem.windows();
    } catch (const WindowSystemError &error) {
        Diagnostics::print(QStringLiteral("❌ MeetingWindowInspector: Failed to get current window data: ") + error.description());
        co_return std::nullopt;
    }
    // The list runs front to back: the first candidate is the frontmost one.
    for (const WindowInfo &window : std::as_const(windows)) {
        if (!window.isOnScreen || !window.owner || window.owner->bundleIdentifier != frontmost->bundleIdentifier
            || !hasUsableTitle(window.title))
            continue;
        // The timestamp is taken after the list has been read, so it records when the window was
        // found, not when the call began.
        co_return MeetingWindowData{window.owner->bundleIdentifier, window.owner->name,
                                    BrowserWindowTitle::withoutBrowserName(window.title, window.owner->bundleIdentifier),
                                    window.id, clock.now()};
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<MeetingWindowData>> MeetingWindowInspector::currentMeetingWindow()
{
    std::optional<MeetingWindowData> window = co_await currentWindowData();
    // The handler only decides yes or no here; the window data returned carries no handler.
    if (!window || !MeetingAppRegistry::shared().handlerForWindow(window->title, window->bundleID))
        co_return std::nullopt;
    co_return window;
}

QCoro::Task<WindowPresence> MeetingWindowInspector::windowExists(quint32 windowID, QString bundleID)
{
    QList<WindowInfo> windows;
    try {
        windows = co_await m_windowSystem.windows();
    } catch (const WindowSystemError &error) {
        Diagnostics::print(QStringLiteral("❌ MeetingWindowInspector: Failed to check window existence: ") + error.description());
        co_return WindowPresence::unknown;
    }
    for (const WindowInfo &window : std::as_const(windows)) {
        if (window.id == windowID && window.isOnScreen && window.owner && window.owner->bundleIdentifier == bundleID)
            co_return WindowPresence::onScreen;
    }
    // A successful read without a match is `gone`, which is distinct from the `unknown` returned
    // above when the read itself failed.
    co_return WindowPresence::gone;
}
