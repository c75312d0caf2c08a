#pragma once

#include "detection/meeting_end_detection.h"
#include "detection/meeting_window_inspector.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>

class ActiveMeetingCoordinator;
class Clock;
class IgnoredMeetingsHelper;
class MeetingOverlayControl;
class Timer;
class TimerSource;
class WindowSystem;

// Watches the window of the tracked meeting while detection runs: every 5 seconds, for a meeting
// whose end detection is neither disabled (browser, calendar and manual meetings without a
// desktop-application window) nor suspended, it asks the window layer whether the meeting's window
// is still on screen. When it is not (or the window list cannot be read), it suspends the end
// detection of that meeting and asks the overlay whether the meeting ended. It never ends a
// meeting itself.
//
// Mend: the answer is acted on only when the meeting it was asked for is still the current
// meeting, with the same window, not suspended meanwhile, and detection still runs.
class MeetingEndDetector : public QObject, public MeetingEndDetection
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kInterval{5};

    // Nothing is owned; everything outlives the detector.
    MeetingEndDetector(ActiveMeetingCoordinator &coordinator, IgnoredMeetingsHelper &ignoredMeetings,
                       WindowSystem &windowSystem, MeetingOverlayControl &overlay, const Clock &clock,
                       TimerSource &timers, QObject *parent = nullptr);
    ~MeetingEndDetector() override;

    // Ticks every 5 seconds from now on (the first test 5 seconds after); a second start starts over.
    void start() override;
    void stop() override;
    bool isRunning() const;

    // One test of the current meeting's window.
    QCoro::Task<void> checkForMeetingEnd();

private:
    void handleMeetingEnded();

    ActiveMeetingCoordinator &m_coordinator;
    IgnoredMeetingsHelper &m_ignoredMeetings;
    MeetingOverlayControl &m_overlay;
    MeetingWindowInspector m_windowInspector;
    std::unique_ptr<Timer> m_timer;
};
