#pragma once

#include "session/active_meeting_data.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <optional>

class Clock;

// Tracks the one meeting in progress. For now it covers the meeting started by hand; the
// detected and calendar meetings, the live session and the assistant join it later.
class ActiveMeetingCoordinator : public QObject
{
    Q_OBJECT

public:
    // The clock is not owned and must outlive the coordinator.
    explicit ActiveMeetingCoordinator(const Clock &clock, QObject *parent = nullptr);

    const std::optional<ActiveMeetingData> &currentMeeting() const { return m_currentMeeting; }

    // Creates a meeting with the given title unless one is already tracked; never fails.
    QCoro::Task<void> startManualMeeting(QString title);

    // The registered coordinator.
    static ActiveMeetingCoordinator *shared();

Q_SIGNALS:
    void currentMeetingChanged();

private:
    const Clock &m_clock;
    std::optional<ActiveMeetingData> m_currentMeeting;
};
