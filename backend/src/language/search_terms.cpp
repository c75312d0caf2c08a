/*
 * Turns text into search terms and measures how well a text matches them. words case-folds the
 * text and splits it at anything but letters and digits. of keeps the distinct non-stop words of
 * two or more characters, up to kMaximumTerms. anyOf quotes the terms into an OR query. matchedIn
 * counts how many terms appear in a text by comparing light stems under a prefix rule.
 */
#include "language/search_terms.h"

#include <QSet>

namespace {

const QSet<QString> &stopWords()
{
    // Entries include the fragments that words() leaves when it splits contractions at the
    // apostrophe, such as "don", "t" and "ll". As a result, "don't" yields no term.
    static const QSet<QString> kWords = [] {
        const char *const words[] = {
            "a",         "about",      "above",   "actually", "after",  "again",      "against", "ah",
            "all",       "alright",    "also",    "am",       "an",     "and",        "any",     "anything",
            "are",       "aren",       "as",      "at",       "be",     "because",    "been",    "before",
            "being",     "below",      "between", "both",     "but",    "by",         "can",     "could",
            "couldn",    "did",        "didn",    "do",       "does",   "doesn",      "doing",   "don",
            "down",      "during",     "each",    "either",   "else",   "even",       "ever",    "every",
            "few",       "for",        "from",    "further",  "get",    "gets",       "getting", "give",
            "go",        "going",      "gonna",   "got",      "had",    "hadn",       "has",     "hasn",
            "have",      "haven",      "having",  "he",       "her",    "here",       "hers",    "herself",
            "hey",       "him",        "himself", "his",      "how",    "however",    "hmm",     "i",
            "if",        "in",         "into",    "is",       "isn",    "it",         "its",     "itself",
            "just",      "kind",       "know",    "let",      "like",   "ll",         "look",    "looking",
            "m",         "maybe",      "me",      "mean",     "might",  "mine",       "more",    "most",
            "much",      "must",       "mustn",   "my",       "myself", "need",       "needs",   "no",
            "nor",       "not",        "now",     "of",       "off",    "oh",         "ok",      "okay",
            "on",        "once",       "one",     "only",     "or",     "other",      "our",     "ours",
            "ourselves", "out",        "over",    "own",      "per",    "please",     "pretty",  "quite",
            "re",        "really",     "right",   "s",        "said",   "say",        "see",     "shall",
            "she",       "should",     "shouldn", "so",       "some",   "something",  "sort",    "still",
            "such",      "sure",       "t",       "talk",     "tell",   "than",       "thank",   "thanks",
            "that",      "the",        "their",   "theirs",   "them",   "themselves", "then",    "there",
            "these",     "they",       "thing",   "things",   "think",  "this",       "those",   "through",
            "to",        "too",        "uh",      "um",       "under",  "until",      "up",      "us",
            "ve",        "very",       "want",    "wanted",   "was",    "wasn",       "way",     "we",
            "well",      "were",       "weren",   "what",     "when",   "where",      "whether", "which",
            "while",     "who",        "whom",    "whose",    "why",    "will",       "with",    "won",
            "would",     "wouldn",     "yeah",    "yes",      "yet",    "you",        "your",    "yours",
            "yourself",  "yourselves",
        };
        QSet<QString> set;
        for (const char *word : words)
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return kWords;
}

// Whether two stems name the same word: equal, or one begins the other and both are long
// enough for that to mean something.
bool sameWord(const QString &termStem, const QString &wordStem)
{
    if (termStem == wordStem)
        return true;
    // Prefix matching needs both stems to be at least four characters long. "auth" meets
    // "authentication" (stem "authentic"), but the three-letter "log" never meets "login".
    if (termStem.size() < 4 || wordStem.size() < 4)
        return false;
    return termStem.startsWith(wordStem) || wordStem.startsWith(termStem);
}

} // namespace

QStringList SearchTerms::words(const QString &text)
{
    QStringList found;
    QString current;
    // Case folding happens before splitting, so all comparisons ignore case. Apostrophes, hyphens
    // and every other non-alphanumeric character end a word.
    for (const QChar c : text.toCaseFolded()) {
        if (c.isLetterOrNumber()) {
            current += c;
        } else if (!current.isEmpty()) {
            found.append(current);
            current.clear();
        }
    }
    if (!current.isEmpty())
        found.append(current);
    return found;
}

QStringList SearchTerms::of(const QString &text)
{
    QStringList terms;
    for (const QString &word : words(text)) {
        // Words under two characters, stop words and repeats are skipped. The loop stops at
        // kMaximumTerms kept terms, so later words are never looked at.
        if (word.size() < 2 || stopWords().contains(word) || terms.contains(word))
            continue;
        terms.append(word);
        if (terms.size() == kMaximumTerms)
            break;
    }
    return terms;
}

QString SearchTerms::anyOf(const QStringList &terms)
{
    QStringList quoted;
    for (const QString &term : terms)
        quoted.append(QLatin1Char('"') + QString(term).replace(QLatin1Char('"'), QStringLiteral("\"\"")) +
                      QLatin1Char('"'));
    return quoted.join(QStringLiteral(" OR "));
}

QString SearchTerms::stem(const QString &word)
{
    // Endings are tried in order, each longer form before its shorter one, and the first that fits
    // wins. At least three characters must remain, and words ending in "ss" keep their "s".
    // "companies" gives "company", "pricing" and "prices" both give "pric", and "process" stays
    // unchanged.
    static const std::pair<const char *, const char *> kEndings[] = {
        {"ations", ""}, {"ation", ""}, {"ments", ""}, {"ment", ""}, {"ings", ""}, {"ing", ""},
        {"ies", "y"},   {"ied", "y"},  {"ions", ""},  {"ion", ""},  {"ers", ""},  {"er", ""},
        {"es", ""},     {"ed", ""},    {"ly", ""},    {"s", ""},
    };
    for (const auto &[ending, replacement] : kEndings) {
        const QLatin1String suffix(ending);
        if (word.size() - suffix.size() >= 3 && word.endsWith(suffix) &&
            !(suffix == QLatin1String("s") && word.endsWith(QLatin1String("ss"))))
            return word.chopped(suffix.size()) + QLatin1String(replacement);
    }
    return word;
}

int SearchTerms::matchedIn(const QString &text, const QStringList &terms)
{
    // Stems of the text's words go into a set. Each term adds at most one to the count however
    // often the text repeats it, so the result runs from 0 to terms.size().
    QSet<QString> wordStems;
    for (const QString &word : words(text))
        wordStems.insert(stem(word));
    int matched = 0;
    for (const QString &term : terms) {
        const QString termStem = stem(term);
        for (const QString &wordStem : std::as_const(wordStems)) {
            if (sameWord(termStem, wordStem)) {
                ++matched;
                break;
            }
        }
    }
    return matched;
}
