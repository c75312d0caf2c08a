/*
 * Writes one row per answer to the answer_log table and builds the SQL subquery that merges those
 * rows with a meeting's stored log.
 */
#include "knowledge/answer_log_store.h"

#include "storage/database.h"

AnswerLogStore::AnswerLogStore(const Database &database)
    : m_database(database)
{
}

void AnswerLogStore::record(const QString &userId, const QString &companyId, const QString &requestId,
                            qint64 nowMs) const
{
    // Empty company and request ids are bound as typed NULLs, not as empty text; NULLs never
    // collide under SQLite uniqueness, so rows without a request id are never ignored as repeats.
    const QVariant noText(QMetaType::fromType<QString>());
    m_database.run(QStringLiteral("INSERT OR IGNORE INTO answer_log (user_id, company_id, request_id, asked_at) "
                                  "VALUES (?, ?, ?, ?)"),
                   {userId, companyId.isEmpty() ? noText : QVariant(companyId),
                    requestId.isEmpty() ? noText : QVariant(requestId), nowMs});
}

// A stored log that is not valid JSON or not an array gives json_each no input and so no rows. An
// asked_at ending in 123 ms renders as its whole seconds plus ".123Z". BETWEEN includes answers at
// the exact start or end.
QString AnswerLogStore::meetingLogsColumn()
{
    // Stored entries first, in their order, then the answers by time; json() keeps each entry
    // an object on its way through the inner query.
    return QStringLiteral(
        "(SELECT json_group_array(json(entry)) FROM ("
        "SELECT value AS entry, 0 AS kind, CAST(key AS INTEGER) AS at FROM json_each("
        "CASE WHEN json_valid(m.instant_answer_logs) THEN CASE WHEN json_type(m.instant_answer_logs) = 'array' "
        "THEN m.instant_answer_logs END END) "
        "UNION ALL "
        "SELECT json_object('timestamp', strftime('%Y-%m-%dT%H:%M:%S', l.asked_at / 1000, 'unixepoch') || "
        "printf('.%03dZ', l.asked_at % 1000)), 1, l.asked_at FROM answer_log l "
        "WHERE l.user_id = m.user_id AND l.company_id = m.company_id AND l.asked_at BETWEEN m.start_at AND m.end_at "
        "ORDER BY 2, 3))");
}
