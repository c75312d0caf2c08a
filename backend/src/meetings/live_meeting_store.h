#pragma once

#include "meetings/meeting_store.h"

#include <QList>
#include <QString>

#include <optional>

class Database;

// The live side of recorded meetings: which stored meetings were recorded live, whether each
// is still live, waiting to be processed or processed, and the writes that recording and
// processing make to the meeting. Meetings that were never live (the demo history) have no
// entry here and are never written through it.
class LiveMeetingStore
{
public:
    enum class State { Live, Processing, Processed };

    struct Due
    {
        QString meetingId;
        QString companyId;
        QString userId;
    };
    struct Person
    {
        QString firstName;
        QString lastName;
        QString email;
    };

    LiveMeetingStore(const Database &database, const MeetingStore &meetings);

    // Stores the meeting and marks it live; its identifier.
    QString create(const MeetingStore::NewMeeting &meeting) const;

    // The state of a live meeting that belongs to the user in the company; none for a meeting
    // of anyone else, one that was never live, or an unknown one.
    std::optional<State> state(const QString &meetingId, const QString &userId, const QString &companyId) const;

    // Replaces the transcript and instant-answer logs and moves the end to endMs.
    void replaceTranscript(const QString &meetingId, const QJsonArray &transcript, const QJsonArray &answerLogs,
                           qint64 endMs) const;
    // Marks the meeting as waiting to be processed at dueMs.
    void scheduleProcessing(const QString &meetingId, qint64 dueMs) const;
    // The meetings whose processing is due at nowMs, the earliest first.
    QList<Due> dueForProcessing(qint64 nowMs) const;
    // When the next processing is due after nowMs; none when nothing waits that long.
    std::optional<qint64> nextProcessingDue(qint64 nowMs) const;
    // The transcript as stored (compact JSON text); none for an unknown meeting.
    std::optional<QString> transcriptText(const QString &meetingId) const;
    // Stores the notes made of the transcript and marks the meeting processed, unless the
    // transcript has changed or the meeting is not waiting to be processed; whether it stored.
    bool storeNotes(const QString &meetingId, const QString &transcriptText, const QString &notes,
                    const QJsonObject &knowledgeAnalysis, const QString &meetingType) const;

    // The people of a company: the user's side in its meetings.
    QList<Person> companyPeople(const QString &companyId) const;

private:
    const Database &m_database;
    const MeetingStore &m_meetings;
};
