/*
 * Reads and writes the live_meetings table beside the meetings table that MeetingStore manages. A
 * meeting goes from live (create) to processing with a due time (scheduleProcessing) to processed
 * (storeNotes), and scheduleProcessing can send a processed meeting back to processing. The
 * processing queue is the rows in the processing state, read by due time through dueForProcessing
 * and nextProcessingDue. Only state filters by user and company; the other methods work on a bare
 * meeting identifier.
 */
#include "meetings/live_meeting_store.h"

#include "storage/database.h"

#include <QJsonDocument>

namespace {

const QString kLive = QStringLiteral("live");
const QString kProcessing = QStringLiteral("processing");
const QString kProcessed = QStringLiteral("processed");

QString compact(const QJsonDocument &document)
{
    return QString::fromUtf8(document.toJson(QJsonDocument::Compact));
}

} // namespace

LiveMeetingStore::LiveMeetingStore(const Database &database, const MeetingStore &meetings)
    : m_database(database)
    , m_meetings(meetings)
{
}

QString LiveMeetingStore::create(const MeetingStore::NewMeeting &meeting) const
{
    // The meeting row and its live row are written in one transaction and committed together.
    Database::Transaction transaction(m_database);
    const QString id = m_meetings.add(meeting);
    m_database.run(QStringLiteral("INSERT INTO live_meetings (meeting_id, state) VALUES (?, ?)"), {id, kLive});
    transaction.commit();
    return id;
}

std::optional<LiveMeetingStore::State> LiveMeetingStore::state(const QString &meetingId, const QString &userId,
                                                               const QString &companyId) const
{
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT l.state FROM live_meetings l JOIN meetings m ON m.id = l.meeting_id "
                       "WHERE l.meeting_id = ? AND m.user_id = ? AND m.company_id = ?"),
        {meetingId, userId, companyId});
    // No row: an unknown meeting, one never recorded live, or one of another user or company.
    if (!query.next())
        return std::nullopt;
    const QString state = query.value(0).toString();
    if (state == kProcessing)
        return State::Processing;
    if (state == kProcessed)
        return State::Processed;
    // Any stored text other than processing or processed is read as live.
    return State::Live;
}

void LiveMeetingStore::replaceTranscript(const QString &meetingId, const QJsonArray &transcript,
                                         const QJsonArray &answerLogs, qint64 endMs) const
{
    // Lists are stored as compact JSON; storeNotes later compares this exact text, so both sides
    // must come from the same compact().
    m_database.run(QStringLiteral("UPDATE meetings SET transcript = ?, instant_answer_logs = ?, end_at = ? WHERE id = ?"),
                   {compact(QJsonDocument(transcript)), compact(QJsonDocument(answerLogs)), endMs, meetingId});
}

void LiveMeetingStore::scheduleProcessing(const QString &meetingId, qint64 dueMs) const
{
    // Also applied to a processed meeting, which puts it back in the queue with a fresh due time.
    m_database.run(QStringLiteral("UPDATE live_meetings SET state = ?, process_due_at = ? WHERE meeting_id = ?"),
                   {kProcessing, dueMs, meetingId});
}

QList<LiveMeetingStore::Due> LiveMeetingStore::dueForProcessing(qint64 nowMs) const
{
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT l.meeting_id, m.company_id, m.user_id FROM live_meetings l "
                       "JOIN meetings m ON m.id = l.meeting_id "
                       "WHERE l.state = ? AND l.process_due_at <= ? ORDER BY l.process_due_at, l.meeting_id"),
        {kProcessing, nowMs});
    QList<Due> due;
    while (query.next())
        due.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return due;
}

std::optional<qint64> LiveMeetingStore::nextProcessingDue(qint64 nowMs) const
{
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT MIN(process_due_at) FROM live_meetings WHERE state = ? AND process_due_at > ?"),
        {kProcessing, nowMs});
    if (!query.next() || query.value(0).isNull())
        return std::nullopt;
    return query.value(0).toLongLong();
}

std::optional<QString> LiveMeetingStore::transcriptText(const QString &meetingId) const
{
    QSqlQuery query = m_database.run(QStringLiteral("SELECT transcript FROM meetings WHERE id = ?"), {meetingId});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

bool LiveMeetingStore::storeNotes(const QString &meetingId, const QString &transcriptText, const QString &notes,
                                  const QJsonObject &knowledgeAnalysis, const QString &meetingType) const
{
    Database::Transaction transaction(m_database);
    // A compare-and-set: the row changes only while the meeting is processing and its transcript
    // still equals the text the notes were made from. An update in between changes that text, no
    // row matches, and the notes are not written or committed.
    const QSqlQuery marked = m_database.run(
        QStringLiteral("UPDATE live_meetings SET state = ?, process_due_at = NULL WHERE meeting_id = ? AND state = ? "
                       "AND EXISTS (SELECT 1 FROM meetings WHERE id = ? AND transcript = ?)"),
        {kProcessed, meetingId, kProcessing, meetingId, transcriptText});
    if (marked.numRowsAffected() != 1)
        return false;
    m_database.run(
        QStringLiteral("UPDATE meetings SET notes = ?, knowledge_analysis = ?, meeting_type = ? WHERE id = ?"),
        {notes, compact(QJsonDocument(knowledgeAnalysis)), meetingType, meetingId});
    transaction.commit();
    return true;
}

QList<LiveMeetingStore::Person> LiveMeetingStore::companyPeople(const QString &companyId) const
{
    // Ordered by email, so the list and the speaker names made from it come in a stable order.
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT first_name, last_name, email FROM users WHERE company_id = ? ORDER BY email"),
        {companyId});
    QList<Person> people;
    while (query.next())
        people.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString()});
    return people;
}
