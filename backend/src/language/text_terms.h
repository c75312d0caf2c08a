#pragma once

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Plain-English text taken apart the way the note generator reads it: sentences, words and
// content terms (lower case, without stop words, reduced to a simple stem so that "reports",
// "reporting" and "reported" count as one term).
class TextTerms
{
public:
    // The sentences of a text in order, trimmed, with their closing punctuation. A line break
    // always ends a sentence; a full stop after a known abbreviation or a single initial, or
    // one followed by a lower-case word, does not.
    static QStringList sentences(const QString &text);

    // The words of a text in lower case; apostrophes and hyphens inside a word are kept.
    static QStringList words(const QString &text);

    // The stems of the words that carry meaning, in order of appearance, repeats kept.
    static QStringList contentTerms(const QString &text);

    static bool isStopWord(const QString &word);
    static QString stem(const QString &word);

    // A set of words written in Latin-1.
    static QSet<QString> wordSet(std::initializer_list<const char *> words);

    // A case-insensitive expression of phrases, written in UTF-8.
    static QRegularExpression phrases(const char *pattern);
    // How often an expression matches in a text.
    static int matchCount(const QRegularExpression &expression, const QString &text);
};
