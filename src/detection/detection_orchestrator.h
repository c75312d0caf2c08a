#pragma once

#include "detection/active_meeting_detector.h"
#include "detection/calendar_event_detector.h"
#include "detection/manual_start_detector.h"
#include "detection/meeting_window_inspector.h"

#include <QObject>

class MeetingEndDetection;

// What meeting detection runs on. Nothing is owned; everything outlives the orchestrator.
struct DetectionServices
{
    WindowSystem &windowSystem;
    ActiveMeetingCoordination &coordinator;
    MeetingPromptPresenter &prompts;
    IgnoredMeetingsHelper &ignoredMeetings;
    CalendarEventMonitor &calendarMonitor;
    const Clock &clock;
    TimerSource &timers;
    CalendarEventDetector::ScreenArea screenArea = &CalendarEventDetector::mainScreenArea;
    // The end detector, once the live-meeting side provides one.
    MeetingEndDetection *endDetection = nullptr;
};

// Switches meeting detection on and off as one: the window detector, the calendar detection and
// the end detector run between start() and stop(), and stop() empties the ignore list. A meeting
// that is running when detection stops goes on.
class DetectionOrchestrator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)

public:
    explicit DetectionOrchestrator(const DetectionServices &services, QObject *parent = nullptr);
    ~DetectionOrchestrator() override;

    bool isRunning() const { return m_isRunning; }
    ManualStartDetector &manualStartDetector() { return m_manualStartDetector; }
    ActiveMeetingDetector &activeMeetingDetector() { return m_activeMeetingDetector; }
    CalendarEventDetector &calendarEventDetector() { return m_calendarEventDetector; }

    // Both do nothing when already in the requested state.
    void start();
    void stop();

Q_SIGNALS:
    void isRunningChanged(bool running);

private:
    MeetingWindowInspector m_inspector;
    ActiveMeetingDetector m_activeMeetingDetector;
    CalendarEventDetector m_calendarEventDetector;
    MeetingEndDetection *m_endDetection;
    ManualStartDetector m_manualStartDetector;
    IgnoredMeetingsHelper &m_ignoredMeetings;
    bool m_isRunning = false;
};
