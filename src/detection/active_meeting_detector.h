#pragma once

#include "api/meeting_platform.h"
#include "session/meeting_window_data.h"

#include <QCoro/QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class ActiveMeetingCoordination;
class Clock;
class IgnoredMeetingsHelper;
class MeetingPromptPresenter;
class MeetingWindowInspector;
class Timer;
class TimerSource;
class WindowSystem;
struct WindowApplication;

// Watches which application comes to the front and, from then on, looks once a second at its
// frontmost window. A recognised meeting window with a title not just seen, and not held back
// by the ignore list, is offered to the user (the meeting-detected prompt), or attached to the
// tracked meeting when that has no window yet. Lives on the GUI thread.
class ActiveMeetingDetector : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kPollInterval{1000};

    // None of them is owned; all outlive the detector.
    ActiveMeetingDetector(WindowSystem &windowSystem, MeetingWindowInspector &inspector, ActiveMeetingCoordination &coordinator,
                          IgnoredMeetingsHelper &ignoredMeetings, MeetingPromptPresenter &prompts, const Clock &clock,
                          TimerSource &timers, QObject *parent = nullptr);
    ~ActiveMeetingDetector() override;

    // Listens for application activations; polling begins with the next one. Idempotent.
    void startMonitoring();
    // Stops polling and listening; a poll under way offers and records nothing.
    void stopMonitoring();
    bool isMonitoring() const { return bool(m_activationObserver); }
    bool isPolling() const;

    // The title of the last meeting window a poll went on with.
    const std::optional<QString> &lastSeenWindowTitle() const { return m_lastSeenWindowTitle; }

    // One look at the frontmost window. Skipped while an earlier poll of the same run of polling
    // is still reading the window list.
    QCoro::Task<void> pollFrontWindow();

private:
    void handleAppActivation(const WindowApplication &application);
    void startPolling();
    void stopPolling();
    void launchPoll();
    void handleWindowWithActiveMeeting(const MeetingWindowData &window, MeetingPlatform platform);
    void showDetectionPrompt(const MeetingWindowData &window, MeetingPlatform platform);

    WindowSystem &m_windowSystem;
    MeetingWindowInspector &m_inspector;
    ActiveMeetingCoordination &m_coordinator;
    IgnoredMeetingsHelper &m_ignoredMeetings;
    MeetingPromptPresenter &m_prompts;
    const Clock &m_clock;
    std::unique_ptr<Timer> m_pollTimer;
    QMetaObject::Connection m_activationObserver;
    std::optional<QString> m_lastSeenWindowTitle;
    // Each start and stop of polling begins a new run; a poll of an earlier run is discarded.
    quint64 m_pollRun = 0;
    bool m_pollInFlight = false;
};
