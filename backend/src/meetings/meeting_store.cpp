/*
 * Writes meetings with their customer domains, and reads them back for one company. Most reads
 * return JSON text assembled straight from stored column bytes; the notes of earlier meetings with
 * a domain come back as a QJsonArray. add stores the JSON fields as compact text and the domains
 * as numbered rows in meeting_customer_domains. The shared column list gathers those rows, in
 * position order, into one JSON array per meeting, and writeMeeting turns each selected row into
 * one wire object by column index. Every read filters on company id in SQL, so rows of other
 * companies never reach a reply.
 */
#include "meetings/meeting_store.h"

#include "knowledge/answer_log_store.h"
#include "storage/database.h"
#include "wire/json_text.h"
#include "wire/wire_format.h"

#include <QJsonDocument>

namespace {

// The columns every meeting read selects, in the order writeMeeting reads them. JSON and
// Markdown columns are read as their UTF-8 bytes, and the customer domains come as one JSON
// array per meeting, so a reply copies stored text instead of parsing and writing it again.
const QString kMeetingColumns =
    QStringLiteral("SELECT m.id, m.company_id, m.user_id, u.email, u.first_name, u.last_name, "
                   "CAST(m.calendar_event AS BLOB), m.meeting_prep_id, m.title, m.application, m.start_at, m.end_at, "
                   "CAST(m.transcript AS BLOB), CAST(") +
    AnswerLogStore::meetingLogsColumn() +
    QStringLiteral(" AS BLOB), m.meeting_type, CAST(m.notes AS BLOB), CAST(m.knowledge_analysis AS BLOB), "
                   "(SELECT CAST(json_group_array(d.domain) AS BLOB) FROM (SELECT domain FROM meeting_customer_domains "
                   "WHERE meeting_id = m.id ORDER BY position) d) "
                   "FROM meetings m JOIN users u ON u.id = m.user_id ");

// Compact output keeps whitespace out of the stored text that reads later copy byte for byte.
QString json(const QJsonArray &array)
{
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

QString json(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// The indexes follow the column order of kMeetingColumns, so a change to one must be matched in
// the other. For example, 17 is the domains subquery and 6 is the calendar event.
void writeMeeting(JsonText &json, const QSqlQuery &query)
{
    json.beginObject();
    json.key("id").string(query.value(0).toString());
    json.key("company_id").string(query.value(1).toString());
    json.key("user_id").string(query.value(2).toString());
    json.key("meeting_owner").beginObject();
    json.key("id").string(query.value(2).toString());
    json.key("email").string(query.value(3).toString());
    // A NULL name is left out of the object rather than written as null.
    if (!query.value(4).isNull())
        json.key("first_name").string(query.value(4).toString());
    if (!query.value(5).isNull())
        json.key("last_name").string(query.value(5).toString());
    json.endObject();
    // SQLite's json_group_array gives "[]" when a meeting has no domains, so this key always holds
    // an array.
    json.key("meeting_customer_domains").raw(query.value(17).toByteArray());
    json.key("meeting_title").string(query.value(8).toString());
    json.key("meeting_application").string(query.value(9).toString());
    json.key("start_timestamp_utc").string(WireFormat::timestamp(query.value(10).toLongLong()));
    json.key("end_timestamp_utc").string(WireFormat::timestamp(query.value(11).toLongLong()));
    // Raw columns are copied verbatim and must already hold JSON. The notes below go through
    // string(), so their Markdown is escaped as a JSON string.
    json.key("transcript").raw(query.value(12).toByteArray());
    json.key("instant_answer_logs").raw(query.value(13).toByteArray());
    json.key("meeting_type").string(query.value(14).toString());
    json.key("meeting_notes").string(QByteArrayView(query.value(15).toByteArray()));
    json.key("knowledge_analysis").raw(query.value(16).toByteArray());
    // The optional calendar event and prep id appear only when their columns are not NULL.
    if (!query.value(6).isNull())
        json.key("calendar_event").raw(query.value(6).toByteArray());
    if (!query.value(7).isNull())
        json.key("meeting_prep_id").string(query.value(7).toString());
    json.endObject();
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
    // A missing calendar event is bound as a typed null QString, so the column is stored as NULL
    // and writeMeeting later omits the key.
    const QVariant calendarEvent =
        meeting.calendarEvent ? QVariant(json(*meeting.calendarEvent)) : QVariant(QMetaType::fromType<QString>());
    m_database.run(QStringLiteral("INSERT INTO meetings (id, company_id, user_id, calendar_event, title, application, "
                                  "start_at, end_at, transcript, instant_answer_logs, meeting_type, notes, "
                                  "knowledge_analysis) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {id, meeting.companyId, meeting.userId, calendarEvent, text(meeting.title), meeting.application,
                    meeting.startMs, meeting.endMs, json(meeting.transcript), json(meeting.instantAnswerLogs),
                    text(meeting.meetingType), text(meeting.notes), json(meeting.knowledgeAnalysis)});
    // Each domain is stored with its list index as position, so reads return the domains in the
    // order given. A repeated domain is stored as its own row.
    for (qsizetype position = 0; position < meeting.customerDomains.size(); ++position) {
        m_database.run(
            QStringLiteral("INSERT INTO meeting_customer_domains (meeting_id, position, domain) VALUES (?, ?, ?)"),
            {id, position, meeting.customerDomains.at(position)});
    }
    return id;
}

std::optional<QByteArray> MeetingStore::userMeetings(const QString &userId, const QString &companyId, qint64 limit,
                                                     qint64 offset, qsizetype maxBytes) const
{
    // Sorting ties on start_at by id keeps the order stable, so LIMIT/OFFSET pages neither overlap
    // nor skip meetings. With limit 20 and offset 40, the reply holds the 41st to 60th newest
    // meetings.
    static const QString kSql = kMeetingColumns + QStringLiteral("WHERE m.user_id = ? AND m.company_id = ? "
                                                                 "ORDER BY m.start_at DESC, m.id LIMIT ? OFFSET ?");
    QSqlQuery query = m_database.run(kSql, {userId, companyId, limit, offset});
    JsonText json;
    json.beginArray();
    while (query.next()) {
        // The size is checked before each meeting is written, so the returned array can pass
        // maxBytes by its last meeting. With maxBytes 1000 and 1200 bytes written after two
        // meetings, a third row gives none, while no third row returns the 1200 bytes.
        if (json.size() > maxBytes)
            return std::nullopt;
        writeMeeting(json, query);
    }
    json.endArray();
    return json.take();
}

std::optional<QByteArray> MeetingStore::meeting(const QString &meetingId, const QString &companyId) const
{
    static const QString kSql = kMeetingColumns + QStringLiteral("WHERE m.id = ? AND m.company_id = ?");
    QSqlQuery query = m_database.run(kSql, {meetingId, companyId});
    // No row comes back both when the id is unknown and when it belongs to another company.
    if (!query.next())
        return std::nullopt;
    JsonText json;
    writeMeeting(json, query);
    return json.take();
}

QJsonArray MeetingStore::previousMeetings(const QString &companyId, const QString &customerDomain) const
{
    // EXISTS lists a meeting once even when its domain rows repeat the searched domain.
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
