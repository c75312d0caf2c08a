#pragma once

#include <QString>

// The word error rate of a transcript against what was said: (substitutions + deletions +
// insertions) / words said, comparing lower-case words without punctuation.
struct WordErrorRate
{
    qsizetype errors = 0;
    qsizetype words = 0;

    static WordErrorRate between(const QString &reference, const QString &hypothesis);
    double rate() const { return words > 0 ? double(errors) / double(words) : 0.0; }
    WordErrorRate &operator+=(const WordErrorRate &other);
};
