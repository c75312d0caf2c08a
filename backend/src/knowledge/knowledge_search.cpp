/*
 * Answers a company's questions from its full-text index and keeps that index in step with the
 * knowledge items and meeting notes it comes from. A search takes the newest matching rows from
 * search_index, joins them to search_passages and their still-existing sources, ranks them, and
 * keeps those that hold enough of the question's terms. An item's passages are replaced by writing
 * the new rows hidden, switching the hidden flags in one transaction, and then deleting every
 * hidden row of the item. Removed sources and stale meetings are worked off from the
 * search_removed_sources and search_stale_meetings tables, a bounded number of batches at a time,
 * so a step can stop and take up again where it left off.
 */
#include "knowledge/knowledge_search.h"

#include "documents/markdown_reader.h"
#include "knowledge/passage_ranking.h"
#include "language/answering_sentences.h"
#include "language/search_terms.h"
#include "storage/database.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Enough candidates that the coverage filter and the caller's own choice have room.
constexpr int kCandidateFactor = 4;
// Passages written or removed in one transaction: a few milliseconds of holding the database.
constexpr int kBatch = 100;

} // namespace

KnowledgeSearch::KnowledgeSearch(const Database &database)
    : m_database(database)
{
}

QList<KnowledgeSearch::Hit> KnowledgeSearch::search(const QString &companyId, const QString &text,
                                                    const Options &options) const
{
    const QStringList terms = SearchTerms::of(text);
    if (terms.isEmpty() || companyId.isEmpty() || (!options.knowledgeItems && !options.meetingNotes))
        return {};

    // The least number of terms a passage must hold, at least one. With coverage 0.4 it is 1 for
    // one term and 2 for three terms (1.2 rounded up); for five terms it is 2, where the 1e-9
    // stops a product computed a hair above 2.0 from rounding up to 3.
    const int required = std::max(1, int(std::ceil(options.minimumCoverage * double(terms.size()) - 1e-9)));
    // The index matches within the company only and hands over its newest matching passages
    // only: a company with a huge index costs the same as a small one, and costs others nothing.
    // They are ranked here (the index's own ranking would count each term over every company).
    const QString match = QStringLiteral("company_id : %1 AND {source section body} : (%2)")
                              .arg(SearchTerms::anyOf({companyId}), SearchTerms::anyOf(terms));
    // The inner query takes at most kMostWeighedPassages matching rowids, newest first. The outer
    // query drops hidden rows and rows whose item or meeting no longer exists in the company, and
    // keeps each source kind only when its option is set, binding the flag as the first operand of
    // each OR.
    QSqlQuery query = m_database.run(
        QStringLiteral(
            "SELECT p.knowledge_item_id, p.meeting_id, COALESCE(k.name, m.title), m.start_at, p.section, p.body "
            "FROM (SELECT rowid AS id FROM search_index WHERE search_index MATCH ? ORDER BY rowid DESC LIMIT ?) "
            "matched "
            "JOIN search_passages p ON p.id = matched.id "
            "LEFT JOIN knowledge_items k ON k.id = p.knowledge_item_id AND k.company_id = p.company_id "
            "LEFT JOIN meetings m ON m.id = p.meeting_id AND m.company_id = p.company_id "
            "WHERE p.company_id = ? AND p.hidden = 0 "
            "AND ((? AND k.id IS NOT NULL) OR (? AND m.id IS NOT NULL)) "
            "ORDER BY p.id"),
        {match, kMostWeighedPassages, companyId, options.knowledgeItems, options.meetingNotes});
    QList<Hit> candidates;
    while (query.next()) {
        Hit hit;
        // A row whose knowledge_item_id is null comes from a meeting; for an item, start_at is
        // null and reads as 0.
        hit.source = query.value(0).isNull() ? Source::MeetingNotes : Source::KnowledgeItem;
        hit.sourceId = hit.source == Source::KnowledgeItem ? query.value(0).toString() : query.value(1).toString();
        hit.sourceName = query.value(2).toString();
        hit.meetingStartMs = query.value(3).toLongLong();
        hit.section = query.value(4).toString();
        hit.text = query.value(5).toString();
        candidates.append(hit);
    }
    QList<Hit> hits;
    // The ranking keeps kCandidateFactor times the limit, 32 for the default limit of 8, so the
    // filters below still leave enough to fill the limit.
    for (Hit &hit : PassageRanking::best(candidates, terms, options.limit * kCandidateFactor)) {
        const QString heading = hit.sourceName + QLatin1Char('\n') + hit.section + QLatin1Char('\n');
        // The source name and section count toward coverage, so a passage is kept when its heading
        // names a term its body lacks.
        if (SearchTerms::matchedIn(heading + hit.text, terms) < required)
            continue;
        // Only what can answer counts: a passage that merely repeats the question, or says it
        // went unanswered, counts as holding none of its words.
        const QString answering = AnsweringSentences::in(hit.text);
        // matchedTerms counts only the answering sentences, while coverage was judged on the whole
        // text: a passage can pass the filter and still score zero.
        hit.matchedTerms = answering.isEmpty() ? 0 : SearchTerms::matchedIn(heading + answering, terms);
        hits.append(hit);
    }
    // Passages that hold more of the question's words first; the ranking within that.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const Hit &a, const Hit &b) { return a.matchedTerms > b.matchedTerms; });
    // After the stable sort, passages with equal matchedTerms keep their ranking order before the
    // list is cut to the limit.
    if (hits.size() > options.limit)
        hits.resize(options.limit);
    return hits;
}

void KnowledgeSearch::replaceItemPassages(const QString &itemId, const QString &companyId,
                                          const QList<PassageSplitter::Passage> &passages,
                                          const std::function<bool()> &swap) const
{
    qint64 firstId = 0;
    // The loop runs once even for an empty list, so firstId is always set and the swap below still
    // hides every shown passage of the item. For 250 passages the batches start at 0, 100 and 200.
    for (qsizetype position = 0; position == 0 || position < passages.size(); position += kBatch) {
        Database::Transaction transaction(m_database);
        if (position == 0) {
            // Rows get the next identifier: those of this replacement come after every row there now.
            QSqlQuery last = m_database.run(QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM search_passages"));
            firstId = (last.next() ? last.value(0).toLongLong() : 0) + 1;
        }
        insertPassages(Source::KnowledgeItem, itemId, companyId, passages.mid(position, kBatch), position, true);
        transaction.commit();
    }
    {
        Database::Transaction transaction(m_database);
        // When swap refuses, nothing is flipped: the old passages stay shown and the new hidden
        // rows are deleted below. When it agrees, the shown rows are hidden first and then only
        // rows from firstId on are shown.
        if (swap()) {
            m_database.run(QStringLiteral("UPDATE search_passages SET hidden = 1 WHERE knowledge_item_id = ? AND hidden = 0"),
                           {itemId});
            m_database.run(
                QStringLiteral("UPDATE search_passages SET hidden = 0 WHERE knowledge_item_id = ? AND hidden = 1 AND id >= ?"),
                {itemId, firstId});
        }
        transaction.commit();
    }
    // Deletes whichever set lost, the old passages after a swap or the new ones otherwise.
    removeInBatches(QStringLiteral("knowledge_item_id = ? AND hidden = 1"), {itemId});
}

void KnowledgeSearch::removeHiddenPassages() const
{
    removeInBatches(QStringLiteral("hidden = 1"), {});
}

bool KnowledgeSearch::removePassagesOfRemovedSources(int &batches) const
{
    // Sources are handled oldest first. An entry is deleted only once all its passages are gone,
    // so running out of batches leaves it in place for the next call.
    while (true) {
        QSqlQuery next = m_database.run(
            QStringLiteral("SELECT id, knowledge_item_id, meeting_id FROM search_removed_sources ORDER BY id LIMIT 1"));
        if (!next.next())
            return true;
        const qint64 id = next.value(0).toLongLong();
        const bool isItem = !next.value(1).isNull();
        const QString sourceId = isItem ? next.value(1).toString() : next.value(2).toString();
        // Releases the read before the deletes run.
        next.finish();
        if (!removeInBatches(isItem ? QStringLiteral("knowledge_item_id = ?") : QStringLiteral("meeting_id = ?"),
                             {sourceId}, batches))
            return false;
        Database::Transaction transaction(m_database);
        m_database.run(QStringLiteral("DELETE FROM search_removed_sources WHERE id = ?"), {id});
        transaction.commit();
    }
}

bool KnowledgeSearch::bringUpToDateStep() const
{
    int batches = kUpkeepBatches;
    // Meeting notes are refreshed only in a step that finishes the removals.
    if (!removePassagesOfRemovedSources(batches))
        return false;
    refreshMeetingNotes();
    return true;
}

// The condition is pasted into the statement and its values are bound. Each batch is one
// transaction and uses up one unit of the budget. Fewer than kBatch removed means nothing is left;
// exactly kBatch left takes one more, empty batch. A budget of zero returns false without
// deleting.
bool KnowledgeSearch::removeInBatches(const QString &condition, const QVariantList &values, int &batches) const
{
    // Removing a passage reads its text again to take it out of the index: a batch at a time.
    const QString statement = QStringLiteral("DELETE FROM search_passages WHERE id IN (SELECT id FROM search_passages "
                                             "WHERE %1 LIMIT %2)")
                                  .arg(condition)
                                  .arg(kBatch);
    while (batches > 0) {
        --batches;
        Database::Transaction transaction(m_database);
        const int removed = m_database.run(statement, values).numRowsAffected();
        transaction.commit();
        if (removed < kBatch)
            return true;
    }
    return false;
}

void KnowledgeSearch::removeInBatches(const QString &condition, const QVariantList &values) const
{
    // An int maximum of batches is treated as no limit.
    int unbounded = std::numeric_limits<int>::max();
    removeInBatches(condition, values, unbounded);
}

void KnowledgeSearch::refreshMeetingNotes() const
{
    while (true) {
        // Stale entries whose meeting no longer exists never match the join and are left in the
        // table.
        QSqlQuery stale =
            m_database.run(QStringLiteral("SELECT s.meeting_id, m.company_id, m.notes FROM search_stale_meetings s "
                                          "JOIN meetings m ON m.id = s.meeting_id "
                                          "LIMIT 1"));
        if (!stale.next())
            return;
        const QString meetingId = stale.value(0).toString();
        const QString companyId = stale.value(1).toString();
        const QString notes = stale.value(2).toString();
        stale.finish();
        // Split before the transaction; notes changed meanwhile are read again.
        const QList<PassageSplitter::Passage> passages = PassageSplitter::split(MarkdownReader::read(notes));
        Database::Transaction transaction(m_database);
        QSqlQuery current = m_database.run(QStringLiteral("SELECT notes FROM meetings WHERE id = ?"), {meetingId});
        const bool unchanged = current.next() && current.value(0).toString() == notes;
        current.finish();
        if (unchanged)
            indexMeetingNotes(meetingId, companyId, passages);
        transaction.commit();
    }
}

void KnowledgeSearch::indexMeetingNotes(const QString &meetingId, const QString &companyId,
                                        const QList<PassageSplitter::Passage> &passages) const
{
    Database::Transaction transaction(m_database);
    // Old passages are deleted and the new ones written shown in one transaction, so a search
    // never sees a mix of the two.
    m_database.run(QStringLiteral("DELETE FROM search_passages WHERE meeting_id = ?"), {meetingId});
    insertPassages(Source::MeetingNotes, meetingId, companyId, passages);
    m_database.run(QStringLiteral("DELETE FROM search_stale_meetings WHERE meeting_id = ?"), {meetingId});
    transaction.commit();
}

void KnowledgeSearch::insertPassages(Source source, const QString &sourceId, const QString &companyId,
                                     const QList<PassageSplitter::Passage> &passages, qsizetype firstPosition,
                                     bool hidden) const
{
    // The source column takes the item's name or the meeting's title at the time of insertion. A
    // null section is stored as an empty string, and position continues from firstPosition across
    // batches.
    const QString statement = source == Source::KnowledgeItem
        ? QStringLiteral("INSERT INTO search_passages (company_id, knowledge_item_id, position, source, section, "
                         "body, hidden) VALUES (?, ?, ?, (SELECT name FROM knowledge_items WHERE id = ?), "
                         "COALESCE(?, ''), ?, ?)")
        : QStringLiteral("INSERT INTO search_passages (company_id, meeting_id, position, source, section, body, hidden) "
                         "VALUES (?, ?, ?, (SELECT title FROM meetings WHERE id = ?), COALESCE(?, ''), ?, ?)");
    for (qsizetype index = 0; index < passages.size(); ++index) {
        m_database.run(statement, {companyId, sourceId, firstPosition + index, sourceId, passages.at(index).section,
                                   passages.at(index).body, hidden ? 1 : 0});
    }
}
