#pragma once

#include "http/reply.h"
#include "meetings/live_meeting_store.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

#include <functional>
#include <optional>

class BackgroundWriter;
class Clock;
class LinkedCalendarEvents;

// Meetings recorded live by the app: created when a meeting starts (and listed at once, with
// empty notes), given the whole transcript so far by each update, and processed into notes
// and a knowledge analysis a while after the app asks for it. The delay runs on the clock, so
// a read of the meetings starts every processing that is due (and can wait for it), and a timer
// does it when nobody reads. Asking twice, or after the notes exist, changes nothing; an update
// after processing was asked for processes the meeting again from the newer transcript.
// Processing runs on the background thread, never within a request: notes made of a transcript
// that has changed meanwhile are not stored, and the meeting is processed again.
class LiveMeetings : public QObject
{
    Q_OBJECT

public:
    // Which meetings under processing a caller waits for.
    using Concerns = std::function<bool(const LiveMeetingStore::Due &meeting)>;
    // A test knob: runs on the background thread as a meeting of the company starts being processed.
    using ProcessingStarts = std::function<void(const QString &companyId)>;

    struct Start
    {
        std::optional<QString> calendarEventId;
        qint64 startedMs = 0;
        QString application;
        std::optional<QString> titleOrId;
    };
    enum class Status { Processing, Processed };
    enum class Update { Done, NoSuchMeeting, EndsBeforeStart };

    LiveMeetings(const LiveMeetingStore &store, const MeetingStore &meetings, const LinkedCalendarEvents &calendar,
                 BackgroundWriter &writer, const Clock &clock, qint64 processingDelayMs, ProcessingStarts processingStarts = {},
                 QObject *parent = nullptr);

    // The new meeting's identifier.
    QString create(const QString &userId, const QString &companyId, const Start &start);
    // Replaces the transcript, unless the user has no such live meeting or endedMs is before its
    // start (nothing is written then). The meeting ends at endedMs when given (the app's end), at
    // this update otherwise, and never before its latest line.
    Update update(const QString &userId, const QString &companyId, const QString &meetingId,
                  const QJsonArray &transcript, const QJsonArray &answerLogs,
                  std::optional<qint64> endedMs = std::nullopt);
    // Where the meeting's processing stands after the request; none when the user has no such
    // live meeting.
    std::optional<Status> requestProcessing(const QString &userId, const QString &companyId,
                                            const QString &meetingId);

    // Starts processing every meeting whose time has come.
    void processDue();
    // The reply once no processing that concerns the caller is under way: the reply itself
    // when none is.
    Reply afterProcessing(Concerns concerns, Reply reply);
    // Calls then on this thread once no processing that concerns is under way (at once when
    // none is).
    void whenProcessed(Concerns concerns, std::function<void()> then);

Q_SIGNALS:
    // A meeting of the company has been processed: its notes are written (unless its
    // transcript changed meanwhile, which makes it due again).
    void notesWritten(const QString &companyId);

private:
    struct Waiter
    {
        Concerns concerns;
        std::function<void()> then;
    };

    void process(const LiveMeetingStore::Due &due);
    void processed(const QString &meetingId, bool ok);
    bool isProcessing(const Concerns &concerns) const;
    void scheduleTimer();

    const LiveMeetingStore &m_store;
    const MeetingStore &m_meetings;
    const LinkedCalendarEvents &m_calendar;
    BackgroundWriter &m_writer;
    const Clock &m_clock;
    const qint64 m_processingDelayMs;
    const ProcessingStarts m_processingStarts;
    QTimer m_timer;
    QHash<QString, LiveMeetingStore::Due> m_processing; // on the background thread, by meeting
    QSet<QString> m_failed; // meetings whose processing failed, left until they change
    QList<Waiter> m_waiters;
};
