/*
 * Splits text into sentences and words and reduces words to content terms. sentences scans
 * character by character and ends a sentence at a line break, or after a run of terminal and
 * closing marks followed by a blank. It makes exceptions after abbreviations, after single-letter
 * initials, and before a lower-case word. words takes runs of letters and digits joined by
 * apostrophes or hyphens. contentTerms drops stop words and stems the rest, and the remaining
 * helpers build patterns and word sets.
 */
#include "language/text_terms.h"

#include <QRegularExpression>
#include <QSet>

namespace {

// Function words and the fillers of spoken language: they say nothing about what a meeting
// was about.
const QSet<QString> &stopWords()
{
    // Entries keep their apostrophes to match what words() yields, since it turns the curly
    // apostrophe straight. "don't" is therefore a single entry here.
    static const QSet<QString> kWords = [] {
        const char *const list[] = {
            "a", "about", "above", "after", "again", "against", "all", "also", "am", "an", "and", "any", "are",
            "aren't", "around", "as", "at", "be", "because", "been", "before", "being", "below", "between", "both",
            "but", "by", "can", "can't", "cannot", "could", "couldn't", "did", "didn't", "do", "does", "doesn't",
            "doing", "don't", "down", "during", "each", "else", "even", "ever", "every", "few", "for", "from",
            "further", "get", "gets", "getting", "go", "goes", "going", "gone", "got", "had", "hadn't", "has",
            "hasn't", "have", "haven't", "having", "he", "he'd", "he'll", "he's", "her", "here", "here's", "hers",
            "herself", "him", "himself", "his", "how", "how's", "i", "i'd", "i'll", "i'm", "i've", "if", "in",
            "into", "is", "isn't", "it", "it'd", "it'll", "it's", "its", "itself", "just", "let", "let's", "lets",
            "me", "might", "more", "most", "much", "must", "mustn't", "my", "myself", "no", "nor", "not", "now",
            "of", "off", "on", "once", "only", "or", "other", "others", "ought", "our", "ours", "ourselves", "out",
            "over", "own", "same", "shall", "shan't", "she", "she'd", "she'll", "she's", "should", "shouldn't",
            "so", "some", "such", "than", "that", "that's", "the", "their", "theirs", "them", "themselves", "then",
            "there", "there's", "these", "they", "they'd", "they'll", "they're", "they've", "this", "those",
            "through", "to", "too", "under", "until", "up", "upon", "us", "very", "was", "wasn't", "we", "we'd",
            "we'll", "we're", "we've", "were", "weren't", "what", "what's", "when", "when's", "where", "where's",
            "which", "while", "who", "who's", "whom", "whose", "why", "why's", "will", "with", "won't", "would",
            "wouldn't", "yet", "you", "you'd", "you'll", "you're", "you've", "your", "yours", "yourself",
            "yourselves",
            // spoken fillers and vague words
            "actually", "ah", "alright", "anyway", "basically", "bit", "definitely", "exactly", "good", "great",
            "guess", "hello", "hey", "hi", "honestly", "hmm", "kind", "know", "like", "literally", "lot", "lots",
            "maybe", "mean", "mm", "oh", "ok", "okay", "perfect", "pretty", "probably", "quite", "really", "right",
            "say", "said", "see", "sort", "sure", "thank", "thanks", "thing", "things", "think", "uh", "um",
            "want", "well", "yeah", "yep", "yes", "one", "way", "make", "makes", "take", "look", "need", "needs",
            "still", "already", "able", "today", "time",
        };
        QSet<QString> words;
        for (const char *word : list)
            words.insert(QString::fromLatin1(word));
        return words;
    }();
    return kWords;
}

const QSet<QString> &abbreviations()
{
    // Entries are stored without their final full stop, because wordBefore stops at the stop being
    // tested. For "e.g. the", the word before the last stop is "e.g".
    static const QSet<QString> kAbbreviations{
        QStringLiteral("e.g"), QStringLiteral("i.e"), QStringLiteral("mr"),  QStringLiteral("mrs"),
        QStringLiteral("ms"),  QStringLiteral("dr"),  QStringLiteral("prof"), QStringLiteral("vs"),
        QStringLiteral("st"),  QStringLiteral("inc"), QStringLiteral("ltd"), QStringLiteral("co"),
        QStringLiteral("jr"),  QStringLiteral("sr"),  QStringLiteral("approx"), QStringLiteral("no"),
        QStringLiteral("fig"), QStringLiteral("a.m"), QStringLiteral("p.m"), QStringLiteral("u.s"),
    };
    return kAbbreviations;
}

bool isClosing(QChar c)
{
    return c == u'"' || c == u'\'' || c == u')' || c == u']' || c == u'\u201D' || c == u'\u2019';
}

bool isTerminal(QChar c)
{
    // The ellipsis character counts as a terminal mark alongside ".", "!" and "?".
    return c == u'.' || c == u'!' || c == u'?' || c == u'\u2026';
}

// The word that ends right before position end (letters, digits and inner full stops).
QString wordBefore(const QString &text, qsizetype end)
{
    qsizetype start = end;
    // Inner full stops are taken into the word, so "e.g", "a.m" and "u.s" are found whole.
    while (start > 0 && (text.at(start - 1).isLetterOrNumber() || text.at(start - 1) == u'.'))
        --start;
    return text.mid(start, end - start).toLower();
}

} // namespace

QStringList TextTerms::sentences(const QString &text)
{
    QStringList result;
    const auto flush = [&result](const QString &piece) {
        const QString trimmed = piece.trimmed();
        if (!trimmed.isEmpty())
            result.append(trimmed);
    };
    qsizetype start = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        // A line break always ends a sentence, even without a terminal mark. "\r\n" leaves an
        // empty piece between the two breaks, which flush discards.
        if (c == u'\n' || c == u'\r') {
            flush(text.mid(start, i - start));
            start = ++i;
            continue;
        }
        if (!isTerminal(c)) {
            ++i;
            continue;
        }
        qsizetype end = i;
        // The whole run of terminal and closing marks stays with the sentence. 'It is "done."'
        // ends after the closing quote, and "Really?!" ends after both marks.
        while (end < text.size() && (isTerminal(text.at(end)) || isClosing(text.at(end))))
            ++end;
        if (end < text.size() && !text.at(end).isSpace()) {
            i = end; // "2.5", "e.g.x", "?!" inside a token
            continue;
        }
        qsizetype next = end;
        while (next < text.size() && text.at(next).isSpace() && text.at(next) != u'\n')
            ++next;
        // Reaching the end of the text, or a line break after the blanks, counts as the end of a
        // line. There even an abbreviation or an initial closes the sentence.
        const bool atEnd = next >= text.size() || text.at(next) == u'\n';
        // Only a lone full stop is tested. "See fig. 3 below." stays one sentence because "fig" is
        // listed, "on p. 4" continues because "p" is an initial, and "We met. then left" continues
        // because the next word is lower case.
        if (c == u'.' && end == i + 1 && !atEnd) {
            const QString word = wordBefore(text, i);
            const bool initial = word.size() == 1 && word.at(0).isLetter();
            if (abbreviations().contains(word) || initial || text.at(next).isLower()) {
                i = end;
                continue;
            }
        }
        flush(text.mid(start, end - start));
        start = i = end;
    }
    // Text after the last boundary becomes the final sentence, so unpunctuated text gives one
    // sentence per line.
    flush(text.mid(start));
    return result;
}

QStringList TextTerms::words(const QString &text)
{
    // Words joined by an apostrophe or hyphen stay whole, such as "don't" or "e-mail". A trailing
    // apostrophe or hyphen is not part of the word.
    static const QRegularExpression kWord(QStringLiteral("[\\p{L}\\p{N}]+(?:['\\x{2019}-][\\p{L}\\p{N}]+)*"));
    QStringList result;
    auto matches = kWord.globalMatch(text);
    while (matches.hasNext()) {
        QString word = matches.next().captured(0).toLower();
        word.replace(u'\u2019', u'\'');
        result.append(word);
    }
    return result;
}

QStringList TextTerms::contentTerms(const QString &text)
{
    QStringList result;
    for (const QString &word : words(text)) {
        if (isStopWord(word))
            continue;
        // Numbers are kept at any length and never stemmed, so "5" stays while a one-letter word
        // is dropped.
        const bool number = word.at(0).isDigit();
        if (!number && word.size() < 2)
            continue;
        result.append(number ? word : stem(word));
    }
    return result;
}

bool TextTerms::isStopWord(const QString &word)
{
    return stopWords().contains(word);
}

QString TextTerms::stem(const QString &word)
{
    // Steps apply in order: possessive, then plural, then at most one of -ing/-ed/-ly, then a
    // final "e". "processes", "processing" and "processed" all give "process", and "prices" and
    // "pricing" both give "pric".
    QString s = word;
    if (s.endsWith(QLatin1String("'s")))
        s.chop(2);
    if (s.size() > 4 && s.endsWith(QLatin1String("ies")))
        s = s.left(s.size() - 3) + u'y';
    else if (s.size() > 4 && (s.endsWith(QLatin1String("sses")) || s.endsWith(QLatin1String("ches"))
                              || s.endsWith(QLatin1String("shes")) || s.endsWith(QLatin1String("xes"))))
        s.chop(2);
    else if (s.size() > 3 && s.endsWith(u's') && !s.endsWith(QLatin1String("ss")) && !s.endsWith(QLatin1String("us"))
             && !s.endsWith(QLatin1String("is")))
        s.chop(1);
    // Each suffix needs enough letters to remain: "thing" and "being" (five letters) keep their
    // "-ing", and "used" keeps its "-ed".
    if (s.size() > 5 && s.endsWith(QLatin1String("ing")))
        s.chop(3);
    else if (s.size() > 4 && s.endsWith(QLatin1String("ed")))
        s.chop(2);
    else if (s.size() > 5 && s.endsWith(QLatin1String("ly")))
        s.chop(2);
    // Dropping the final "e" is what lets "price" and "pricing" meet at "pric".
    if (s.size() > 4 && s.endsWith(u'e'))
        s.chop(1);
    return s;
}

QRegularExpression TextTerms::phrases(const char *pattern)
{
    // The pattern is read as UTF-8 and always matched without regard to case.
    return QRegularExpression(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption);
}

int TextTerms::matchCount(const QRegularExpression &expression, const QString &text)
{
    int count = 0;
    // Counts non-overlapping matches across the whole text, and gives zero when nothing matches.
    for (auto matches = expression.globalMatch(text); matches.hasNext(); matches.next())
        ++count;
    return count;
}

QSet<QString> TextTerms::wordSet(std::initializer_list<const char *> words)
{
    QSet<QString> set;
    // Each entry is read as Latin-1, and duplicate entries collapse into one.
    for (const char *word : words)
        set.insert(QString::fromLatin1(word));
    return set;
}
