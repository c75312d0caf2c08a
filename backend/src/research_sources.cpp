/*
 * Reads a company's research inputs straight from its meetings table: earlier meetings with a
 * customer domain, and the knowledge items that its meetings' analyses discovered. Both methods
 * parse stored JSON columns, and unreadable values become empty arrays and objects.
 * relatedKnowledge keeps an item when any of the given terms appears anywhere in its text.
 */
#include "research_sources.h"

#include "database.h"

#include <QJsonDocument>

namespace {

QJsonDocument parsed(const QVariant &value)
{
    return QJsonDocument::fromJson(value.toByteArray());
}

// Empty terms are skipped, since an empty string is contained in every text and would match any
// item; matching ignores case and also finds terms inside words, so "price" matches "Prices".
bool mentionsAny(const QString &text, const QStringList &terms)
{
    for (const QString &term : terms) {
        if (!term.isEmpty() && text.contains(term, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

} // namespace

ResearchSources::ResearchSources(const Database &database)
    : m_database(database)
{
}

QList<ResearchSources::EarlierMeeting> ResearchSources::earlierMeetings(const QString &companyId, const QString &domain,
                                                                       qint64 beforeMs) const
{
    // Ordering by start time and then by id keeps meetings with equal start times in a fixed
    // order.
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT m.title, m.start_at, m.meeting_type, m.notes, m.transcript, m.knowledge_analysis, "
                       "m.calendar_event FROM meetings m WHERE m.company_id = ? AND m.start_at < ? AND EXISTS "
                       "(SELECT 1 FROM meeting_customer_domains d WHERE d.meeting_id = m.id AND d.domain = ?) "
                       "ORDER BY m.start_at, m.id"),
        {companyId, beforeMs, domain});
    QList<EarlierMeeting> meetings;
    while (query.next()) {
        meetings.append({query.value(0).toString(), query.value(1).toLongLong(), query.value(2).toString(),
                         query.value(3).toString(), parsed(query.value(4)).array(), parsed(query.value(5)).object(),
                         parsed(query.value(6)).object().value(QLatin1String("meeting_attendees")).toArray()});
    }
    return meetings;
}

QList<ResearchSources::KnowledgeSnippet> ResearchSources::relatedKnowledge(const QString &companyId,
                                                                          const QStringList &terms, int limit) const
{
    // Every meeting of the company is read, newest first, so the limit keeps the most recent
    // discoveries.
    QSqlQuery query = m_database.run(QStringLiteral("SELECT title, knowledge_analysis FROM meetings WHERE company_id = ? "
                                                    "ORDER BY start_at DESC, id"),
                                     {companyId});
    QList<KnowledgeSnippet> snippets;
    // The limit is checked here and again for each item, so a meeting with many matching items
    // cannot push the list past it; no terms or a limit of 0 give an empty list.
    while (query.next() && snippets.size() < limit) {
        const QJsonArray items =
            parsed(query.value(1)).object().value(QLatin1String("discovered_new_knowledge_items")).toArray();
        for (const QJsonValue &item : items) {
            const QString category = item.toObject().value(QLatin1String("category")).toString();
            const QString content = item.toObject().value(QLatin1String("content")).toString();
            if (snippets.size() < limit && mentionsAny(category + QLatin1Char(' ') + content, terms))
                snippets.append({category, content, query.value(0).toString()});
        }
    }
    return snippets;
}
