#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Whether spoken words open a question: after fillers of speech ("so", "okay", "and", ...), an
// interrogative word ("what", "how", "which", ...) or an auxiliary verb put before its subject
// ("can you", "is there", "are we", "does it"). Words are lower case; apostrophes stay. The same
// rule in the app (the mark of each speaker's part of a turn) and in the local backend (the mark of
// a turn, the questions of the notes): a header of its own, without a library.
namespace QuestionStart {

namespace Detail {

inline QSet<QString> wordSet(std::initializer_list<const char *> words)
{
    QSet<QString> set;
    for (const char *word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}

inline const QSet<QString> &fillers()
{
    static const QSet<QString> kWords =
        wordSet({"so", "and", "but", "okay", "ok", "well", "um", "uh", "right", "yeah", "also", "then", "alright",
                 "now", "oh", "hey", "just", "sorry", "actually"});
    return kWords;
}

// Words that ask whatever follows them.
inline const QSet<QString> &interrogatives()
{
    static const QSet<QString> kWords = wordSet({"what", "what's", "how", "how's", "why", "when", "when's", "where",
                                                 "where's", "who", "who's", "whom", "whose", "which", "any"});
    return kWords;
}

// "Does" and "did" ask at the start of a sentence whatever follows; the other auxiliaries only
// before a subject ("can you ..." asks, "can be ..." does not).
inline const QSet<QString> &askingAuxiliaries()
{
    static const QSet<QString> kWords = wordSet({"do", "does", "did", "doesn't", "didn't"});
    return kWords;
}

inline const QSet<QString> &auxiliaries()
{
    static const QSet<QString> kWords =
        wordSet({"is",    "are",      "was",   "were",     "can",   "could",     "will",    "would", "should",
                 "shall", "may",      "might", "must",     "have",  "has",       "had",     "isn't", "aren't",
                 "can't", "couldn't", "won't", "wouldn't", "don't", "shouldn't", "haven't", "hasn't"});
    return kWords;
}

inline const QSet<QString> &subjects()
{
    static const QSet<QString> kWords = wordSet(
        {"i",      "you",     "we",      "they",     "he",       "she", "it",    "there", "that", "this", "these",
         "those",  "the",     "a",       "an",       "your",     "our", "their", "my",    "his",  "her",  "its",
         "anyone", "anybody", "someone", "somebody", "everyone", "any", "every", "each",  "all",  "some", "one"});
    return kWords;
}

} // namespace Detail

inline bool opens(const QStringList &words)
{
    qsizetype first = 0;
    while (first < words.size() && Detail::fillers().contains(words.at(first)))
        ++first;
    if (first == words.size())
        return false;
    const QString &word = words.at(first);
    if (Detail::interrogatives().contains(word) || Detail::askingAuxiliaries().contains(word))
        return true;
    return Detail::auxiliaries().contains(word) && first + 1 < words.size()
        && Detail::subjects().contains(words.at(first + 1));
}

} // namespace QuestionStart
