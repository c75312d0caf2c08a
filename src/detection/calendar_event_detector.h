#pragma once

#include "api/calendar_event.h"

#include <QObject>
#include <QRect>
#include <QSize>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ActiveMeetingCoordination;
class CalendarEventMonitor;
class Clock;
class IgnoredMeetingsHelper;
class MeetingPromptPresenter;
class Timer;
class TimerSource;

// Every 10 seconds (and at once on start) looks for today's events that start within the next
// 60 seconds. Without a tracked meeting it raises the calendar-meeting prompt for each of them
// that was not declined, again at each check, also while the event's last prompt is still on
// screen (the new one takes its place); with one it attaches the first such event to a meeting
// that has none. GUI thread.
class CalendarEventDetector : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kInterval{10'000};
    static constexpr std::chrono::seconds kTriggerWindow{60};
    static constexpr QSize kPromptSize{350, 160};

    // Where the prompt goes: the available area of the main screen, none without a screen.
    using ScreenArea = std::function<std::optional<QRect>()>;

    // None of them is owned; all outlive the detector.
    CalendarEventDetector(CalendarEventMonitor &monitor, ActiveMeetingCoordination &coordinator,
                          IgnoredMeetingsHelper &ignoredMeetings, MeetingPromptPresenter &prompts, const Clock &clock,
                          TimerSource &timers, ScreenArea screenArea, QObject *parent = nullptr);
    ~CalendarEventDetector() override;

    void start();
    void stop();
    bool isRunning() const;

    void checkUpcomingEvents();

    // The prompt's frame in a screen's available area: 10 points in from its right edge and 20
    // below its top.
    static QRect promptFrame(const QRect &availableArea);
    // The main screen's available area, from the application's screens.
    static std::optional<QRect> mainScreenArea();

private:
    void handleCalendarEvent(const CalendarEvent &event);
    void attachToActiveMeeting(const CalendarEvent &event);
    void showCalendarPrompt(const CalendarEvent &event);

    CalendarEventMonitor &m_monitor;
    ActiveMeetingCoordination &m_coordinator;
    IgnoredMeetingsHelper &m_ignoredMeetings;
    MeetingPromptPresenter &m_prompts;
    const Clock &m_clock;
    std::unique_ptr<Timer> m_timer;
    ScreenArea m_screenArea;
};
