#pragma once

#include "live_meeting_store.h"

#include <QObject>
#include <QTimer>

#include <optional>

class Clock;
class LinkedCalendarEvents;
class UserDirectory;

// Meetings recorded live by the app: created when a meeting starts (and listed at once, with
// empty notes), given the whole transcript so far by each update, and processed into notes
// and a knowledge analysis a while after the app asks for it. The delay runs on the clock, so
// a read of the meetings brings every processing that is due up to date, and a timer does it
// when nobody reads. Asking twice, or after the notes exist, changes nothing; an update after
// processing was asked for processes the meeting again from the newer transcript.
class LiveMeetings : public QObject
{
    Q_OBJECT

public:
    struct Start
    {
        std::optional<QString> calendarEventId;
        qint64 startedMs = 0;
        QString application;
        std::optional<QString> titleOrId;
    };
    enum class Status { Processing, Processed };

    LiveMeetings(const LiveMeetingStore &store, const MeetingStore &meetings, const UserDirectory &users,
                 const LinkedCalendarEvents &calendar, const Clock &clock, qint64 processingDelayMs,
                 QObject *parent = nullptr);

    // The new meeting's identifier.
    QString create(const QString &userId, const QString &companyId, const Start &start);
    // Replaces the transcript; false when the user has no such live meeting.
    bool update(const QString &userId, const QString &companyId, const QString &meetingId,
                const QJsonArray &transcript, const QJsonArray &answerLogs);
    // Where the meeting's processing stands after the request; none when the user has no such
    // live meeting.
    std::optional<Status> requestProcessing(const QString &userId, const QString &companyId,
                                            const QString &meetingId);

    // Processes every meeting whose time has come.
    void processDue();

private:
    void process(const LiveMeetingStore::Due &due);
    void scheduleTimer();

    const LiveMeetingStore &m_store;
    const MeetingStore &m_meetings;
    const UserDirectory &m_users;
    const LinkedCalendarEvents &m_calendar;
    const Clock &m_clock;
    const qint64 m_processingDelayMs;
    QTimer m_timer;
};
