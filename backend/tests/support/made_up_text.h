#pragma once

#include <QRandomGenerator>
#include <QString>

// Text of made-up words, seven letters each, for a company whose knowledge is as large and as
// varied as it may be.
namespace MadeUpText {

// The index-th of a set of distinct words (below 26^7 of them).
QString word(quint64 index);

// Sentences of ten words: words first..first+count-1 each once, then words of those again, at
// random, until the text has the characters given.
QString sentences(quint64 first, quint64 count, qsizetype characters, QRandomGenerator &random);

} // namespace MadeUpText
