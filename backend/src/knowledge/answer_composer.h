#pragma once

#include "knowledge/knowledge_search.h"

#include <QStringList>

// Writes an instant answer in Markdown from search hits: the best sentences of the best few
// passages (those that hold nearly as many of the question's words as the best one), each as a
// quote followed by the source it comes from. Text from the passages is
// escaped, so nothing in a document becomes a link, an image or other markup.
class AnswerComposer {
public:
    static constexpr int kMaximumQuotes = 3;
    static constexpr int kMaximumQuotesPerSource = 2;
    static constexpr qsizetype kMaximumQuoteLength = 360;

    // The answer; the plain "nothing found" answer when there are no hits.
    static QString compose(const QList<KnowledgeSearch::Hit> &hits, const QStringList &terms);
    static QString nothingFound();

    // The sentences of a passage around the one that holds most of the terms among those that
    // can answer (AnsweringSentences).
    static QString quote(const QString &passage, const QStringList &terms);

    // Text as one line of Markdown that shows exactly that text.
    static QString escaped(const QString &text);
};
