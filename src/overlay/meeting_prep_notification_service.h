#pragma once

#include <QObject>
#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>

class ActiveMeetingCoordination;
class CalendarEventMonitor;
class Clock;
class OverlayPromptPresenter;
class Timer;
class TimerSource;
struct CalendarEvent;

// The meeting-preparation reminder: while monitoring, it looks at today's events once at start
// and then once a minute, and offers the preparation of every external event that starts within
// the next five minutes, once per event for the life of the process. It stays silent while a
// meeting is active.
class MeetingPrepNotificationService : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)

public:
    static constexpr std::chrono::seconds kMonitoringInterval{60};
    static constexpr qint64 kPrepWindowSeconds = 300;

    // Opens the preparation of the event with this id (brings the main window forward).
    using OpenPreparation = std::function<void(const QString &eventId)>;

    // Nothing is owned; all outlive the reminder.
    struct Dependencies
    {
        const ActiveMeetingCoordination &coordinator;
        const CalendarEventMonitor &calendar;
        OverlayPromptPresenter &prompts;
        const Clock &clock;
        TimerSource &timers;
        OpenPreparation openPreparation;
    };

    explicit MeetingPrepNotificationService(Dependencies dependencies, QObject *parent = nullptr);
    ~MeetingPrepNotificationService() override;

    bool isMonitoring() const;

    // Starts (or restarts) the minute timer and checks at once.
    void startMonitoring();
    void stopMonitoring();
    // One look at today's events.
    void checkUpcomingMeetings();

Q_SIGNALS:
    void isMonitoringChanged(bool monitoring);

private:
    void showPrepPrompt(const CalendarEvent &event);

    Dependencies m_dependencies;
    std::unique_ptr<Timer> m_monitoringTimer;
    QSet<QString> m_promptedMeetings; // never shrinks: an event is offered once per process
};
