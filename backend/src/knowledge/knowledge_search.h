#pragma once

#include "language/passage_splitter.h"

#include <QList>
#include <QString>
#include <QVariantList>

#include <functional>

class Database;

// Full-text search over a company's knowledge: the passages of its knowledge items and of its
// meetings' notes, in one SQLite FTS5 index. Knowledge items are indexed when their text has
// been extracted (replaceItemPassages); meeting notes when they have been written
// (refreshMeetingNotes, on the background thread); a search takes the index as it stands and
// never does either. The passages of a removed item or meeting are never found again, and are
// removed behind the request that removed it (removePassagesOfRemovedSources). Every search
// matches within one company only and weighs at most kMostWeighedPassages of its matching
// passages (the newest), so that its work stays bounded however large any company's index is.
//
// Used by the instant answers and by the meeting preparation:
//     const auto hits = search.search(companyId, QStringLiteral("Is our data encrypted at rest?"));
//     for (const KnowledgeSearch::Hit &hit : hits) ... hit.sourceName, hit.section, hit.text
class KnowledgeSearch {
public:
    // Batches of removal in one step of the upkeep (about a tenth of a second).
    static constexpr int kUpkeepBatches = 20;

    enum class Source { KnowledgeItem, MeetingNotes };

    static constexpr int kMostWeighedPassages = 2000;

    struct Options {
        int limit = 8;
        bool knowledgeItems = true;
        bool meetingNotes = true;
        // A passage counts only when it holds at least this share of the query's terms.
        double minimumCoverage = 0.4;
    };

    struct Hit {
        Source source = Source::KnowledgeItem;
        QString sourceId; // the knowledge item's or the meeting's id
        QString sourceName; // the item's name or the meeting's title
        qint64 meetingStartMs = 0; // meetings only
        QString section; // heading of the passage within its source; may be empty
        QString text; // the passage
        // How many of the query's terms its answering sentences hold, with its source's name and
        // section; none when it has no answering sentence (AnsweringSentences).
        int matchedTerms = 0;
    };

    explicit KnowledgeSearch(const Database &database);

    // The company's passages that best match the text (a question or a few key words), best
    // first. Nothing for text without meaningful words.
    QList<Hit> search(const QString &companyId, const QString &text, const Options &options) const;
    QList<Hit> search(const QString &companyId, const QString &text) const { return search(companyId, text, {}); }

    // Replaces what is indexed for a knowledge item in short transactions of its own (savepoints
    // inside a caller's transaction), so that a large text never holds the database long: the new
    // passages are written hidden a batch at a time; then one transaction, in which swap decides
    // whether they take the place of the old ones (and writes what goes with that), shows them
    // instead; then the passages no longer shown are removed a batch at a time. A search sees the
    // old passages or the new ones, never a mix.
    void replaceItemPassages(const QString &itemId, const QString &companyId,
                             const QList<PassageSplitter::Passage> &passages, const std::function<bool()> &swap) const;
    // Removes the hidden passages a stop left behind, a batch at a time.
    void removeHiddenPassages() const;
    // Removes the passages of the items and meetings that are gone, a batch at a time, at most
    // batches of them (counted down); whether none are left.
    bool removePassagesOfRemovedSources(int &batches) const;
    // One step of what keeps the index up to date behind the requests: removes at most
    // kUpkeepBatches batches of the passages of removed sources, then, once none are left,
    // refreshMeetingNotes; whether it is all done. A step is short whatever was removed, so
    // that other work on the same thread goes on between steps.
    bool bringUpToDateStep() const;
    // Every step at once.
    void bringUpToDate() const
    {
        while (!bringUpToDateStep()) { }
    }

    // Indexes the notes of every meeting written since this last ran, one meeting per
    // transaction.
    void refreshMeetingNotes() const;
    // Indexes a meeting's notes as passages (in the caller's transaction, where its notes are
    // written).
    void indexMeetingNotes(const QString &meetingId, const QString &companyId,
                           const QList<PassageSplitter::Passage> &passages) const;

private:
    void insertPassages(Source source, const QString &sourceId, const QString &companyId,
                        const QList<PassageSplitter::Passage> &passages, qsizetype firstPosition = 0,
                        bool hidden = false) const;
    // Removes the passages that meet condition a batch at a time, at most batches of them
    // (counted down); whether none are left.
    bool removeInBatches(const QString &condition, const QVariantList &values, int &batches) const;
    void removeInBatches(const QString &condition, const QVariantList &values) const;

    const Database &m_database;
};
