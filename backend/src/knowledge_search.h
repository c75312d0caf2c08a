#pragma once

#include "passage_splitter.h"

#include <QList>
#include <QString>

class Database;

// Full-text search over a company's knowledge: the passages of its knowledge items and of its
// meetings' notes, in one SQLite FTS5 index. Knowledge items are indexed when their text has
// been extracted (replaceItemPassages); meeting notes are indexed on the next search after any
// change to a meeting, whoever made it (a search through a read-only connection takes the index
// as it stands). Every search is confined to one company.
//
// Used by the instant answers and by the meeting preparation:
//     const auto hits = search.search(companyId, QStringLiteral("Is our data encrypted at rest?"));
//     for (const KnowledgeSearch::Hit &hit : hits) ... hit.sourceName, hit.section, hit.text
class KnowledgeSearch {
public:
    enum class Source { KnowledgeItem, MeetingNotes };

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
        int matchedTerms = 0; // how many of the query's terms it holds
    };

    explicit KnowledgeSearch(const Database &database);

    // The company's passages that best match the text (a question or a few key words), best
    // first. Nothing for text without meaningful words.
    QList<Hit> search(const QString &companyId, const QString &text, const Options &options) const;
    QList<Hit> search(const QString &companyId, const QString &text) const { return search(companyId, text, {}); }

    // Replaces what is indexed for a knowledge item.
    void replaceItemPassages(const QString &itemId, const QString &companyId,
                             const QList<PassageSplitter::Passage> &passages) const;

    // Indexes the notes of every meeting written since the last search.
    void refreshMeetingNotes() const;

private:
    void insertPassages(Source source, const QString &sourceId, const QString &companyId,
                        const QList<PassageSplitter::Passage> &passages) const;

    const Database &m_database;
};
