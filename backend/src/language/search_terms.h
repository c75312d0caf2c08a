#pragma once

#include <QString>
#include <QStringList>

// The words of a question or passage that carry meaning: lower-case words without the common
// English words (and the fillers of speech) that say nothing about the topic.
class SearchTerms {
public:
    static constexpr qsizetype kMaximumTerms = 16;

    // The distinct meaningful words of text, in order of first appearance, at most kMaximumTerms.
    static QStringList of(const QString &text);

    // A full-text query that matches passages holding any of the terms: each term quoted, so
    // nothing in it is read as query syntax.
    static QString anyOf(const QStringList &terms);

    // How many of the terms occur in text, comparing words by a light stem (so "encrypted" and
    // "encryption" meet "encrypt").
    static int matchedIn(const QString &text, const QStringList &terms);

    // The words of text in lower case, split at everything but letters and digits.
    static QStringList words(const QString &text);

    // A word with its common English endings taken off.
    static QString stem(const QString &word);
};
