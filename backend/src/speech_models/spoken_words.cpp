/*
 * Turns written text into the lower-case words a speaker would say. of splits the text into
 * sentences and scans each one with a single pattern. Each match is a number token, a word or an
 * ampersand. Numbers are spelt out by number, which recurses through billions, millions, thousands
 * and hundreds; ordinal rewrites the last word of a number that had an ordinal ending. Sentences
 * that yield no words are dropped, and acronyms are collected across the whole text.
 */
#include "speech_models/spoken_words.h"

#include "language/passage_splitter.h"

#include <QRegularExpression>

namespace {

// Indexed directly by values 0 to 19. kTens is indexed by the tens digit, and its first two
// entries are empty because values under 20 never reach it.
const char *const kOnes[] = {"zero",    "one",     "two",       "three",    "four",     "five",    "six",
                             "seven",   "eight",   "nine",      "ten",      "eleven",   "twelve",  "thirteen",
                             "fourteen", "fifteen", "sixteen",  "seventeen", "eighteen", "nineteen"};
const char *const kTens[] = {"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};

// The ordinal of a number's last word: "one" becomes "first", "twenty" "twentieth".
QString ordinal(const QString &word)
{
    // Any other word takes "th", and "-y" becomes "-ieth": "four" becomes "fourth", "thirty"
    // becomes "thirtieth".
    static const QHash<QString, QString> kIrregular{
        {QStringLiteral("one"), QStringLiteral("first")},   {QStringLiteral("two"), QStringLiteral("second")},
        {QStringLiteral("three"), QStringLiteral("third")}, {QStringLiteral("five"), QStringLiteral("fifth")},
        {QStringLiteral("eight"), QStringLiteral("eighth")}, {QStringLiteral("nine"), QStringLiteral("ninth")},
        {QStringLiteral("twelve"), QStringLiteral("twelfth")},
    };
    if (const auto found = kIrregular.constFind(word); found != kIrregular.cend())
        return found.value();
    if (word.endsWith(QLatin1Char('y')))
        return word.chopped(1) + QStringLiteral("ieth");
    return word + QStringLiteral("th");
}

void appendWords(QStringList &words, const char *text)
{
    words.append(QString::fromLatin1(text));
}

} // namespace

QStringList SpokenWords::number(qint64 value)
{
    QStringList words;
    // -5 becomes "minus five".
    if (value < 0)
        return QStringList{QStringLiteral("minus")} + number(-value);
    if (value < 20) {
        appendWords(words, kOnes[value]);
        return words;
    }
    if (value < 100) {
        appendWords(words, kTens[value / 10]);
        if (value % 10 != 0)
            appendWords(words, kOnes[value % 10]);
        return words;
    }
    static const std::pair<qint64, const char *> kScales[] = {
        {1'000'000'000, "billion"}, {1'000'000, "million"}, {1'000, "thousand"}, {100, "hundred"}};
    // Scales go from largest to smallest, so the first one that fits splits the value. 1450 gives
    // number(1) "one", then "thousand", then number(450) "four hundred fifty". No "and" is
    // inserted.
    for (const auto &[scale, name] : kScales) {
        if (value >= scale) {
            words += number(value / scale);
            appendWords(words, name);
            if (value % scale != 0)
                words += number(value % scale);
            return words;
        }
    }
    return words;
}

SpokenWords::Text SpokenWords::of(const QString &text)
{
    // Amounts ("$1,450", "1.5"), numbers with an ordinal ending, percentages, and words.
    static const QRegularExpression kToken(QStringLiteral(
        "(\\$)?(\\d{1,3}(?:,\\d{3})+|\\d+)(?:\\.(\\d+))?(st|nd|rd|th)?\\s*(%)?|([\\p{L}]+(?:'[\\p{L}]+)*)|(&)"));
    Text result;
    for (const QString &sentence : PassageSplitter::sentences(text)) {
        QStringList words;
        for (auto it = kToken.globalMatch(sentence); it.hasNext();) {
            const QRegularExpressionMatch token = it.next();
            if (const QString word = token.captured(6); !word.isEmpty()) {
                // Only words of two or more letters written all in capitals count, so "I" is not
                // an acronym.
                if (word.size() > 1 && word == word.toUpper())
                    result.acronyms.insert(word.toLower());
                words.append(word.toLower());
            } else if (token.hasCaptured(7)) {
                words.append(QStringLiteral("and"));
            } else {
                QString digits = token.captured(2);
                digits.remove(QLatin1Char(','));
                // Numbers of more than 12 digits are dropped altogether; 12 digits stay below a
                // trillion, which the scales in number can express.
                if (digits.size() > 12)
                    continue;
                QStringList spoken = number(digits.toLongLong());
                if (token.hasCaptured(4))
                    spoken.last() = ordinal(spoken.last());
                if (token.hasCaptured(3)) {
                    spoken.append(QStringLiteral("point"));
                    // Decimals are read digit by digit: "1.50" becomes "one point five zero".
                    for (const QChar digit : token.captured(3))
                        spoken += number(digit.digitValue());
                }
                words += spoken;
                if (token.hasCaptured(5))
                    words.append(QStringLiteral("percent"));
                // The dollar sign is read after the amount: "$20" becomes "twenty dollars".
                if (token.hasCaptured(1))
                    words.append(QStringLiteral("dollars"));
            }
        }
        if (!words.isEmpty())
            result.sentences.append(words);
    }
    return result;
}
