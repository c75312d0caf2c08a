/*
 * Gathers the research inputs for one customer domain from a company's records. Earlier meetings
 * come from one SQL query over the meetings table. Knowledge passages come from KnowledgeSearch,
 * one topic at a time. Stored JSON columns are parsed on the way out.
 */
#include "research/research_sources.h"

#include "knowledge/answer_composer.h"
#include "knowledge/knowledge_search.h"
#include "language/search_terms.h"
#include "storage/database.h"

#include <QJsonDocument>
#include <QSet>

namespace {

// An unparsable or null column gives a null document, whose array() and object() are empty, so a
// meeting without a transcript, analysis or calendar event still comes back with empty fields.
QJsonDocument parsed(const QVariant &value)
{
    return QJsonDocument::fromJson(value.toByteArray());
}

} // namespace

ResearchSources::ResearchSources(const Database &database, const KnowledgeSearch &knowledge)
    : m_database(database)
    , m_knowledge(knowledge)
{
}

QList<ResearchSources::EarlierMeeting> ResearchSources::earlierMeetings(const QString &companyId, const QString &domain,
                                                                       qint64 beforeMs) const
{
    // Ties on start time are broken by id, so meetings that start at the same moment keep a fixed
    // order from call to call.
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
                                                                          const QStringList &topics, int limit) const
{
    KnowledgeSearch::Options options;
    options.limit = limit;
    options.meetingNotes = false; // the earlier meetings are researched on their own
    // Coverage 1.0 keeps only hits that hold every word of the topic.
    options.minimumCoverage = 1.0;
    QList<KnowledgeSnippet> snippets;
    QSet<QString> taken;
    // Each topic adds at most one passage, its best hit not yet taken; with limit 0 the loop ends
    // before any search.
    for (const QString &topic : topics) {
        if (snippets.size() == limit)
            break;
        for (const KnowledgeSearch::Hit &hit : m_knowledge.search(companyId, topic, options)) {
            // A passage found for two topics has the same key both times, so the later topic falls
            // through to its next hit; if all of its up to limit hits are taken, it adds nothing.
            const QString key = hit.sourceId + QLatin1Char('\n') + hit.section + QLatin1Char('\n') + hit.text;
            if (taken.contains(key))
                continue;
            taken.insert(key);
            snippets.append({hit.section.isEmpty() ? hit.sourceName : hit.section,
                             AnswerComposer::quote(hit.text, SearchTerms::of(topic)), hit.sourceName});
            break;
        }
    }
    return snippets;
}
