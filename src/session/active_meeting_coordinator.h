#pragma once

#include "session/active_meeting_coordination.h"

#include <QObject>

class Clock;

// Tracks the one meeting in progress: starts it from a detected window, a calendar event or by
// hand, and attaches a window or an event to it. The live session and the assistant join it
// later.
class ActiveMeetingCoordinator : public QObject, public ActiveMeetingCoordination
{
    Q_OBJECT

public:
    // The clock is not owned; the system clock when none is given.
    explicit ActiveMeetingCoordinator(const Clock *clock = nullptr, QObject *parent = nullptr);

    const std::optional<ActiveMeetingData> &currentMeeting() const override { return m_currentMeeting; }

    QCoro::Task<void> startMeetingFromWindow(MeetingWindowData window, MeetingPlatform platform) override;
    QCoro::Task<void> startMeetingFromCalendarEvent(CalendarEvent event) override;
    QCoro::Task<void> startManualMeeting(QString title) override;
    QCoro::Task<void> attachWindow(MeetingWindowData window) override;
    QCoro::Task<void> attachCalendarEvent(CalendarEvent event) override;

    static ActiveMeetingCoordinator *shared();

Q_SIGNALS:
    void currentMeetingChanged();

private:
    void publish(ActiveMeetingData meeting);

    const Clock *m_clock;
    std::optional<ActiveMeetingData> m_currentMeeting;
};
