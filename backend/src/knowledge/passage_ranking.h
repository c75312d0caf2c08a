#pragma once

#include "knowledge/knowledge_search.h"

#include <QList>
#include <QStringList>

// Ranks the passages a search found by Okapi BM25 over those passages alone: a term counts for
// more the fewer of them hold it, and in a source's name or a section heading for more than in
// the text. Words are compared by SearchTerms' light stem.
namespace PassageRanking {

// The count best of the hits for the terms, best first (the earlier of equals first).
QList<KnowledgeSearch::Hit> best(const QList<KnowledgeSearch::Hit> &hits, const QStringList &terms, qsizetype count);

} // namespace PassageRanking
