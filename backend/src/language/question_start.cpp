/*
 * Decides whether a list of words opens a question. opens skips leading fillers and then looks at
 * the first remaining word. An interrogative, or "do", "does", "did" and their negations, opens a
 * question at once. Any other auxiliary opens one only when the very next word is in the subjects
 * set.
 */
#include "language/question_start.h"

#include "language/text_terms.h"

#include <QSet>

namespace {

const QSet<QString> &fillers()
{
    static const QSet<QString> kWords =
        TextTerms::wordSet({"so", "and", "but", "okay", "ok", "well", "um", "uh", "right", "yeah", "also", "then",
                            "alright", "now", "oh", "hey", "just", "sorry", "actually"});
    return kWords;
}

// Words that ask whatever follows them.
const QSet<QString> &interrogatives()
{
    static const QSet<QString> kWords =
        TextTerms::wordSet({"what", "what's", "how", "how's", "why", "when", "when's", "where", "where's", "who",
                            "who's", "whom", "whose", "which", "any"});
    return kWords;
}

// "Does" and "did" ask at the start of a sentence whatever follows; the other auxiliaries only
// before a subject ("can you ..." asks, "can be ..." does not).
const QSet<QString> &askingAuxiliaries()
{
    static const QSet<QString> kWords = TextTerms::wordSet({"do", "does", "did", "doesn't", "didn't"});
    return kWords;
}

const QSet<QString> &auxiliaries()
{
    static const QSet<QString> kWords = TextTerms::wordSet(
        {"is",    "are",      "was",   "were",     "can",   "could",     "will",    "would", "should",
         "shall", "may",      "might", "must",     "have",  "has",       "had",     "isn't", "aren't",
         "can't", "couldn't", "won't", "wouldn't", "don't", "shouldn't", "haven't", "hasn't"});
    return kWords;
}

const QSet<QString> &subjects()
{
    static const QSet<QString> kWords = TextTerms::wordSet(
        {"i",      "you",     "we",      "they",     "he",       "she", "it",    "there", "that", "this", "these",
         "those",  "the",     "a",       "an",       "your",     "our", "their", "my",    "his",  "her",  "its",
         "anyone", "anybody", "someone", "somebody", "everyone", "any", "every", "each",  "all",  "some", "one"});
    return kWords;
}

} // namespace

bool QuestionStart::opens(const QStringList &words)
{
    qsizetype first = 0;
    // Words are compared exactly as given, so they must already be lower case with apostrophes
    // kept, as TextTerms::words yields them. "What's" or "whats" would not match "what's".
    while (first < words.size() && fillers().contains(words.at(first)))
        ++first;
    // A list that is empty, or made only of fillers, does not open a question.
    if (first == words.size())
        return false;
    const QString &word = words.at(first);
    if (interrogatives().contains(word) || askingAuxiliaries().contains(word))
        return true;
    // ["so","can","you","send","it"] skips "so", finds "can" followed by the subject "you", and
    // opens. ["can","be","done"] does not open, and an auxiliary that is the last word has no
    // subject after it.
    return auxiliaries().contains(word) && first + 1 < words.size() && subjects().contains(words.at(first + 1));
}
