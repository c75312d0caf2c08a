/*
 * Stores meetings in the meetings table and their customer domains in meeting_customer_domains,
 * ordered by position, and reads them back as wire JSON objects. Every full read selects
 * kMeetingColumns joined with the owning user, and meetingFrom maps those columns by index into
 * the record. Customer domains are fetched by a separate query for each meeting. JSON-valued
 * fields are stored as compact JSON text and parsed back on read, and every read is limited to one
 * company.
 */
#include "meeting_store.h"

#include "answer_log_store.h"
#include "database.h"
#include "wire_format.h"

#include <QJsonDocument>

namespace {

// The columns every meeting read selects, in the order meetingFrom reads them.
const QString kMeetingColumns = QStringLiteral(
    "SELECT m.id, m.company_id, m.user_id, u.email, u.first_name, u.last_name, m.calendar_event, m.meeting_prep_id, "
    "m.title, m.application, m.start_at, m.end_at, m.transcript, ") + AnswerLogStore::meetingLogsColumn() + QStringLiteral(
    ", m.meeting_type, m.notes, "
    "m.knowledge_analysis FROM meetings m JOIN users u ON u.id = m.user_id ");

// Compact UTF-8 JSON text, as stored in the JSON columns.
QString json(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// NULL or unparseable text gives a null document, whose array() and object() are empty.
QJsonDocument parsed(const QVariant &value)
{
    return QJsonDocument::fromJson(value.toByteArray());
}

} // namespace

MeetingStore::MeetingStore(const Database &database)
    : m_database(database)
{
}

QString MeetingStore::add(const NewMeeting &meeting) const
{
    // An unset text is stored as the empty text its record shows, never as NULL.
    const auto text = [](const QString &value) { return value.isNull() ? QStringLiteral("") : value; };
    const QString id = WireFormat::newId();
    // Without an event, a typed null string is bound, so the column holds SQL NULL; meetingFrom
    // then leaves the calendar_event key out.
    const QVariant calendarEvent =
        meeting.calendarEvent ? QVariant(json(*meeting.calendarEvent)) : QVariant(QMetaType::fromType<QString>());
    // The thirteen placeholders follow the column list in order.
    m_database.run(QStringLiteral("INSERT INTO meetings (id, company_id, user_id, calendar_event, title, application, "
                                  "start_at, end_at, transcript, instant_answer_logs, meeting_type, notes, "
                                  "knowledge_analysis) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, meeting.companyId, meeting.userId, calendarEvent, text(meeting.title), meeting.application,
                    meeting.startMs, meeting.endMs, json(meeting.transcript), json(meeting.instantAnswerLogs),
                    text(meeting.meetingType), text(meeting.notes), json(meeting.knowledgeAnalysis)});
    // The position column keeps the domains in their given order; customerDomains reads them back
    // ordered by it.
    for (qsizetype position = 0; position < meeting.customerDomains.size(); ++position) {
        m_database.run(
            QStringLiteral("INSERT INTO meeting_customer_domains (meeting_id, position, domain) VALUES (?, ?, ?)"),
            {id, position, meeting.customerDomains.at(position)});
    }
    return id;
}

QJsonArray MeetingStore::userMeetings(const QString &userId, const QString &companyId, qint64 limit,
                                      qint64 offset) const
{
    // Newest first, with the id breaking ties so pages stay stable between requests.
    QSqlQuery query = m_database.run(kMeetingColumns + QStringLiteral("WHERE m.user_id = ? AND m.company_id = ? "
                                                                      "ORDER BY m.start_at DESC, m.id LIMIT ? OFFSET ?"),
                                     {userId, companyId, limit, offset});
    QJsonArray meetings;
    while (query.next())
        meetings.append(meetingFrom(query));
    return meetings;
}

std::optional<QJsonObject> MeetingStore::meeting(const QString &meetingId, const QString &companyId) const
{
    // Filtering on the company too means an id from another company gives nullopt.
    QSqlQuery query =
        m_database.run(kMeetingColumns + QStringLiteral("WHERE m.id = ? AND m.company_id = ?"), {meetingId, companyId});
    if (!query.next())
        return std::nullopt;
    return meetingFrom(query);
}

QJsonArray MeetingStore::previousMeetings(const QString &companyId, const QString &customerDomain) const
{
    // EXISTS lists a meeting once even if the domain appears in several of its rows. All matches
    // are returned with no limit, and only summary fields are included.
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT m.id, m.title, m.start_at, m.notes, m.meeting_type FROM meetings m "
                       "WHERE m.company_id = ? AND EXISTS (SELECT 1 FROM meeting_customer_domains d "
                       "WHERE d.meeting_id = m.id AND d.domain = ?) ORDER BY m.start_at DESC, m.id"),
        {companyId, customerDomain});
    QJsonArray notes;
    while (query.next()) {
        notes.append(QJsonObject{
            {QStringLiteral("meeting_id"), query.value(0).toString()},
            {QStringLiteral("meeting_title"), query.value(1).toString()},
            {QStringLiteral("start_timestamp_utc"), WireFormat::timestamp(query.value(2).toLongLong())},
            {QStringLiteral("meeting_notes"), query.value(3).toString()},
            {QStringLiteral("meeting_type"), query.value(4).toString()},
        });
    }
    return notes;
}

// Column indexes follow kMeetingColumns: 0 id, 1 company, 2 user, 3 to 5 owner email and names, 6
// calendar event, 7 prep id, 8 title, 9 application, 10 and 11 start and end, 12 transcript, 13
// answer logs, 14 type, 15 notes, 16 knowledge analysis.
QJsonObject MeetingStore::meetingFrom(const QSqlQuery &query) const
{
    const QString id = query.value(0).toString();
    QJsonObject owner{{QStringLiteral("id"), query.value(2).toString()}, {QStringLiteral("email"), query.value(3).toString()}};
    // Owner names are added only when not NULL; a NULL name leaves its key out instead of giving
    // an empty string.
    if (!query.value(4).isNull())
        owner.insert(QStringLiteral("first_name"), query.value(4).toString());
    if (!query.value(5).isNull())
        owner.insert(QStringLiteral("last_name"), query.value(5).toString());
    QJsonObject meeting{
        {QStringLiteral("id"), id},
        {QStringLiteral("company_id"), query.value(1).toString()},
        {QStringLiteral("user_id"), query.value(2).toString()},
        {QStringLiteral("meeting_owner"), owner},
        {QStringLiteral("meeting_customer_domains"), customerDomains(id)},
        {QStringLiteral("meeting_title"), query.value(8).toString()},
        {QStringLiteral("meeting_application"), query.value(9).toString()},
        {QStringLiteral("start_timestamp_utc"), WireFormat::timestamp(query.value(10).toLongLong())},
        {QStringLiteral("end_timestamp_utc"), WireFormat::timestamp(query.value(11).toLongLong())},
        {QStringLiteral("transcript"), parsed(query.value(12)).array()},
        {QStringLiteral("instant_answer_logs"), parsed(query.value(13)).array()},
        {QStringLiteral("meeting_type"), query.value(14).toString()},
        {QStringLiteral("meeting_notes"), query.value(15).toString()},
        {QStringLiteral("knowledge_analysis"), parsed(query.value(16)).object()},
    };
    // calendar_event and meeting_prep_id appear only when their columns are not NULL.
    if (!query.value(6).isNull())
        meeting.insert(QStringLiteral("calendar_event"), parsed(query.value(6)).object());
    if (!query.value(7).isNull())
        meeting.insert(QStringLiteral("meeting_prep_id"), query.value(7).toString());
    return meeting;
}

QJsonArray MeetingStore::customerDomains(const QString &meetingId) const
{
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT domain FROM meeting_customer_domains WHERE meeting_id = ? ORDER BY position"),
        {meetingId});
    QJsonArray domains;
    while (query.next())
        domains.append(query.value(0).toString());
    return domains;
}
