#include "knowledge_search.h"

#include "database.h"
#include "markdown_reader.h"
#include "search_terms.h"

#include <algorithm>
#include <cmath>

namespace {

// Enough candidates that the coverage filter and the caller's own choice have room.
constexpr int kCandidateFactor = 4;

} // namespace

KnowledgeSearch::KnowledgeSearch(const Database &database)
    : m_database(database)
{
}

// Searches the passages of knowledge items and meeting notes in one full-text index. The meetings
// listed in search_stale_meetings are re-split first when the connection can write. Candidates
// ranked by bm25 are cut down to those covering enough of the terms, then ordered by terms
// matched.
QList<KnowledgeSearch::Hit> KnowledgeSearch::search(const QString &companyId, const QString &text,
                                                    const Options &options) const
{
    const QStringList terms = SearchTerms::of(text);
    if (terms.isEmpty() || companyId.isEmpty() || (!options.knowledgeItems && !options.meetingNotes))
        return {};
    // A read-only connection (the background thread's research) searches the index as it stands.
    if (!m_database.isReadOnly())
        refreshMeetingNotes();

    // With coverage 0.5 and 3 terms, 1.5 rounds up to 2. The 1e-9 keeps a product such as
    // 2.0000000001 from rounding up to 3, and max makes even zero coverage require 1.
    const int required = std::max(1, int(std::ceil(options.minimumCoverage * double(terms.size()) - 1e-9)));
    // bm25 is lower for better matches, so ascending order puts the best first, with p.id breaking
    // ties. The joins on company_id, and the NOT NULL tests, drop passages whose item or meeting
    // no longer exists, or which the source kind excludes. LIMIT asks for four times the wanted
    // count.
    QSqlQuery query = m_database.run(
        QStringLiteral(
            "SELECT p.knowledge_item_id, p.meeting_id, COALESCE(k.name, m.title), m.start_at, p.section, p.body "
            "FROM search_index JOIN search_passages p ON p.id = search_index.rowid "
            "LEFT JOIN knowledge_items k ON k.id = p.knowledge_item_id AND k.company_id = p.company_id "
            "LEFT JOIN meetings m ON m.id = p.meeting_id AND m.company_id = p.company_id "
            "WHERE search_index MATCH ? AND p.company_id = ? "
            "AND ((? AND k.id IS NOT NULL) OR (? AND m.id IS NOT NULL)) "
            "ORDER BY bm25(search_index, 1.5, 2.0, 1.0), p.id LIMIT ?"),
        {SearchTerms::anyOf(terms), companyId, options.knowledgeItems, options.meetingNotes,
         options.limit * kCandidateFactor});
    QList<Hit> hits;
    while (query.next()) {
        Hit hit;
        // A NULL knowledge item id marks a meeting's passage. An item's meetingStartMs is 0, read
        // from a NULL.
        hit.source = query.value(0).isNull() ? Source::MeetingNotes : Source::KnowledgeItem;
        hit.sourceId = hit.source == Source::KnowledgeItem ? query.value(0).toString() : query.value(1).toString();
        hit.sourceName = query.value(2).toString();
        hit.meetingStartMs = query.value(3).toLongLong();
        hit.section = query.value(4).toString();
        hit.text = query.value(5).toString();
        // Terms are counted over the source name, section and body together.
        hit.matchedTerms = SearchTerms::matchedIn(
            hit.sourceName + QLatin1Char('\n') + hit.section + QLatin1Char('\n') + hit.text, terms);
        if (hit.matchedTerms >= required)
            hits.append(hit);
    }
    // Passages that hold more of the question's words first; the index's ranking within that.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit &a, const Hit &b) { return a.matchedTerms > b.matchedTerms; });
    if (hits.size() > options.limit)
        hits.resize(options.limit);
    return hits;
}

void KnowledgeSearch::replaceItemPassages(const QString &itemId, const QString &companyId,
                                          const QList<PassageSplitter::Passage> &passages) const
{
    // Delete and insert share one transaction, so a search never sees the item without passages.
    Database::Transaction transaction(m_database);
    m_database.run(QStringLiteral("DELETE FROM search_passages WHERE knowledge_item_id = ?"), {itemId});
    insertPassages(Source::KnowledgeItem, itemId, companyId, passages);
    transaction.commit();
}

void KnowledgeSearch::refreshMeetingNotes() const
{
    // Every stale meeting is read before any write. Each one's passages are then rebuilt in a
    // single transaction.
    QSqlQuery stale = m_database.run(QStringLiteral("SELECT s.meeting_id, m.company_id, m.notes FROM "
                                                    "search_stale_meetings s JOIN meetings m ON m.id = s.meeting_id"));
    struct Notes {
        QString meetingId;
        QString companyId;
        QString markdown;
    };
    QList<Notes> pending;
    while (stale.next())
        pending.append({stale.value(0).toString(), stale.value(1).toString(), stale.value(2).toString()});
    if (pending.isEmpty())
        return;

    Database::Transaction transaction(m_database);
    for (const Notes &notes : std::as_const(pending)) {
        m_database.run(QStringLiteral("DELETE FROM search_passages WHERE meeting_id = ?"), {notes.meetingId});
        insertPassages(Source::MeetingNotes, notes.meetingId, notes.companyId,
                       PassageSplitter::split(MarkdownReader::read(notes.markdown)));
        // The stale mark is cleared in the same transaction as the rebuild, so a failed rebuild
        // leaves the meeting marked.
        m_database.run(QStringLiteral("DELETE FROM search_stale_meetings WHERE meeting_id = ?"), {notes.meetingId});
    }
    transaction.commit();
}

void KnowledgeSearch::insertPassages(Source source, const QString &sourceId, const QString &companyId,
                                     const QList<PassageSplitter::Passage> &passages) const
{
    // The source column is filled at insert time from the item's name or the meeting's title, and
    // a NULL section is stored as ''. Position is the passage's index in the list.
    const QString statement = source == Source::KnowledgeItem
        ? QStringLiteral("INSERT INTO search_passages (company_id, knowledge_item_id, position, source, section, "
                         "body) VALUES (?, ?, ?, (SELECT name FROM knowledge_items WHERE id = ?), COALESCE(?, ''), ?)")
        : QStringLiteral("INSERT INTO search_passages (company_id, meeting_id, position, source, section, body) "
                         "VALUES (?, ?, ?, (SELECT title FROM meetings WHERE id = ?), COALESCE(?, ''), ?)");
    for (qsizetype position = 0; position < passages.size(); ++position) {
        m_database.run(
            statement,
            {companyId, sourceId, position, sourceId, passages.at(position).section, passages.at(position).body});
    }
}
