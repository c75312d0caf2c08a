/*
 * Reads and writes the meeting_preps table through the given Database. A row is inserted without
 * research, and complete later fills in the research column once with compact JSON; a NULL column
 * means the preparation is still being created. Every read goes through all(), which appends a
 * fixed WHERE condition to one SELECT ordered by rowid and turns each row into a Prep; first()
 * keeps the earliest of those rows.
 */
#include "research/meeting_prep_store.h"

#include "storage/database.h"
#include "wire/wire_format.h"

#include <QJsonDocument>

MeetingPrepStore::MeetingPrepStore(const Database &database)
    : m_database(database)
{
}

std::optional<MeetingPrepStore::Prep> MeetingPrepStore::find(const QString &userId,
                                                             const QString &calendarEventId) const
{
    return first(QStringLiteral("user_id = ? AND calendar_event_id = ?"), {userId, calendarEventId});
}

std::optional<MeetingPrepStore::Prep> MeetingPrepStore::byId(const QString &prepId) const
{
    return first(QStringLiteral("id = ?"), {prepId});
}

MeetingPrepStore::Prep MeetingPrepStore::create(const QString &userId, const QString &companyId,
                                                const QString &calendarEventId) const
{
    // The id is generated here and returned, so the caller can schedule the completion with it;
    // research starts empty.
    const Prep prep{WireFormat::newId(), userId, companyId, calendarEventId, std::nullopt};
    m_database.run(QStringLiteral("INSERT INTO meeting_preps (id, user_id, company_id, calendar_event_id) "
                                  "VALUES (?, ?, ?, ?)"),
                   {prep.id, userId, companyId, calendarEventId});
    return prep;
}

void MeetingPrepStore::complete(const QString &prepId, const QJsonArray &research) const
{
    // The research IS NULL condition makes completion happen only once: a second call, or a call
    // with an unknown id, changes no row.
    m_database.run(QStringLiteral("UPDATE meeting_preps SET research = ? WHERE id = ? AND research IS NULL"),
                   {QString::fromUtf8(QJsonDocument(research).toJson(QJsonDocument::Compact)), prepId});
}

QList<MeetingPrepStore::Prep> MeetingPrepStore::unfinished() const
{
    // The empty values list matches a condition that has no placeholders.
    return all(QStringLiteral("research IS NULL"), {});
}

std::optional<MeetingPrepStore::Prep> MeetingPrepStore::first(const QString &condition,
                                                              const QVariantList &values) const
{
    // With several matching rows, the one inserted first is returned, because all() orders by
    // rowid.
    const QList<Prep> preps = all(condition, values);
    if (preps.isEmpty())
        return std::nullopt;
    return preps.constFirst();
}

QList<MeetingPrepStore::Prep> MeetingPrepStore::all(const QString &condition, const QVariantList &values) const
{
    // The condition is spliced into the SQL text, while the values are bound separately to its ?
    // placeholders; every caller in this file passes a fixed string.
    QSqlQuery query = m_database.run(QStringLiteral("SELECT id, user_id, company_id, calendar_event_id, research "
                                                    "FROM meeting_preps WHERE ") +
                                         condition + QStringLiteral(" ORDER BY rowid"),
                                     values);
    QList<Prep> preps;
    while (query.next()) {
        const QVariant research = query.value(4);
        // A non-NULL research column that does not parse as a JSON array gives an empty array, so
        // the preparation still counts as completed.
        preps.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                      query.value(3).toString(),
                      research.isNull() ? std::nullopt
                                        : std::optional<QJsonArray>(QJsonDocument::fromJson(research.toByteArray()).array())});
    }
    return preps;
}
