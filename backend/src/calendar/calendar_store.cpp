/*
 * Keeps calendar events, per-user access denials and demo calendar owners in SQL tables, through
 * Database::run with bound parameters. Every event read is scoped to both user and company.
 * Attendees are stored as compact JSON text, and absent optional texts are stored as SQL NULL.
 * Access holds by default and ends only with a row in calendar_access_denied. Demo events are
 * replaced inside one transaction.
 */
#include "calendar/calendar_store.h"

#include "storage/database.h"

#include <QJsonDocument>

namespace {

// Ends in a space so WHERE clauses can be appended; the column order is the index order eventFrom
// reads, 0 to 9.
const QString kEventColumns = QStringLiteral(
    "SELECT id, title, description, start_at, end_at, meeting_url, meeting_id, application, join_href, attendees "
    "FROM calendar_events ");

QVariant nullable(const std::optional<QString> &text)
{
    // A null QVariant of string type, so the bound value is SQL NULL.
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

std::optional<QString> optionalText(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<QString>(value.toString());
}

} // namespace

CalendarStore::CalendarStore(const Database &database)
    : m_database(database)
{
}

bool CalendarStore::hasAccess(const QString &userId, const QString &companyId) const
{
    // An empty company id never has access, whatever the table holds.
    if (companyId.isEmpty())
        return false;
    // A denial is recorded per user, so it holds in every company of that user.
    return !m_database.run(QStringLiteral("SELECT 1 FROM calendar_access_denied WHERE user_id = ?"), {userId}).next();
}

void CalendarStore::denyAccess(const QString &userId) const
{
    // OR IGNORE makes a repeated denial do nothing.
    m_database.run(QStringLiteral("INSERT OR IGNORE INTO calendar_access_denied (user_id) VALUES (?)"), {userId});
}

QList<CalendarEventRecord> CalendarStore::events(const QString &userId, const QString &companyId, qint64 fromMs,
                                                 qint64 toMs) const
{
    // Overlap with the window: an event ending exactly at fromMs is included, one starting exactly
    // at toMs is not; id orders events that start together.
    QSqlQuery query = m_database.run(kEventColumns + QStringLiteral("WHERE user_id = ? AND company_id = ? AND end_at >= ? "
                                                                    "AND start_at < ? ORDER BY start_at, id"),
                                     {userId, companyId, fromMs, toMs});
    QList<CalendarEventRecord> events;
    while (query.next())
        events.append(eventFrom(query));
    return events;
}

std::optional<CalendarEventRecord> CalendarStore::event(const QString &userId, const QString &companyId,
                                                        const QString &eventId) const
{
    // All three ids must match, so another user's or company's event id finds nothing.
    QSqlQuery query = m_database.run(kEventColumns + QStringLiteral("WHERE id = ? AND user_id = ? AND company_id = ?"),
                                     {eventId, userId, companyId});
    if (!query.next())
        return std::nullopt;
    return eventFrom(query);
}

void CalendarStore::add(const QString &userId, const QString &companyId, const CalendarEventRecord &event) const
{
    // Stored as non-demo, so replaceDemoEvents never deletes it.
    insert(userId, companyId, event, false);
}

void CalendarStore::replaceDemoEvents(const QString &userId, const QString &companyId,
                                      const QList<CalendarEventRecord> &events) const
{
    Database::Transaction transaction(m_database);
    // Removes the user's demo events in every company, then inserts the new ones under companyId.
    m_database.run(QStringLiteral("DELETE FROM calendar_events WHERE user_id = ? AND is_demo = 1"), {userId});
    for (const CalendarEventRecord &event : events)
        insert(userId, companyId, event, true);
    // REPLACE leaves one owner row per user, naming the latest company.
    m_database.run(QStringLiteral("INSERT OR REPLACE INTO demo_calendars (user_id, company_id) VALUES (?, ?)"),
                   {userId, companyId});
    transaction.commit();
}

QList<CalendarStore::DemoCalendarOwner> CalendarStore::demoCalendarOwners() const
{
    // The join drops owners whose user no longer exists in that same company.
    QSqlQuery query = m_database.run(QStringLiteral("SELECT d.user_id, d.company_id FROM demo_calendars d "
                                                    "JOIN users u ON u.id = d.user_id AND u.company_id = d.company_id "
                                                    "ORDER BY d.user_id"));
    QList<DemoCalendarOwner> owners;
    while (query.next())
        owners.append({query.value(0).toString(), query.value(1).toString()});
    return owners;
}

void CalendarStore::insert(const QString &userId, const QString &companyId, const CalendarEventRecord &event,
                           bool isDemo) const
{
    const QByteArray attendees =
        QJsonDocument(CalendarEventRecord::attendeesToJson(event.attendees)).toJson(QJsonDocument::Compact);
    m_database.run(QStringLiteral("INSERT INTO calendar_events (id, user_id, company_id, title, description, start_at, "
                                  "end_at, meeting_url, meeting_id, application, join_href, attendees, is_demo) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {event.eventId, userId, companyId, event.title, nullable(event.description), event.startMs,
                    event.endMs, nullable(event.meetingUrl), nullable(event.meetingId), event.application,
                    nullable(event.joinHref), QString::fromUtf8(attendees), isDemo ? 1 : 0});
}

CalendarEventRecord CalendarStore::eventFrom(const QSqlQuery &query)
{
    CalendarEventRecord event;
    event.eventId = query.value(0).toString();
    event.title = query.value(1).toString();
    event.description = optionalText(query.value(2));
    event.startMs = query.value(3).toLongLong();
    event.endMs = query.value(4).toLongLong();
    event.meetingUrl = optionalText(query.value(5));
    event.meetingId = optionalText(query.value(6));
    event.application = query.value(7).toString();
    event.joinHref = optionalText(query.value(8));
    // Stored text that is not a JSON array reads as an empty array, giving no attendees.
    event.attendees =
        CalendarEventRecord::attendeesFromJson(QJsonDocument::fromJson(query.value(9).toByteArray()).array());
    return event;
}
