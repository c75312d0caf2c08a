/*
 * Guesses a phone string for a lower-case word the dictionary lacks. guess tries three ways in
 * turn: spelling it out letter by letter for acronyms and words without a vowel, then compound,
 * then byRules. compound handles plurals, possessives and two known words joined together, and is
 * the only one that asks the dictionary callback held by the object. byRules, the last resort,
 * walks the word left to right and turns each spelling it matches into its sounds.
 */
#include "speech_models/pronunciation_guesser.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace {

// With 3, "hubspot" (7 letters) is tried as "hubs"+"pot" and then "hub"+"spot", so each part keeps
// at least three letters.
constexpr qsizetype kShortestPart = 3; // shorter parts of a compound split too many words wrongly

// One entry per letter a to z, found by the letter minus 'a'.
const char *const kLetters[] = {"EY",    "B IY",  "S IY", "D IY", "IY",   "EH F", "JH IY", "EY CH", "AY",
                                "JH EY", "K EY",  "EH L", "EH M", "EH N", "OW",   "P IY", "K Y UW", "AA R",
                                "EH S",  "T IY",  "Y UW", "V IY", "D AH B AH L Y UW", "EH K S", "W AY", "Z IY"};

// Spellings and their sounds, longest first where one begins another.
const std::pair<const char *, const char *> kSpellings[] = {
    {"tion", "SH AH N"}, {"sion", "ZH AH N"}, {"ough", "AO"}, {"igh", "AY"},  {"tch", "CH"},   {"sch", "S K"},
    {"ch", "CH"},        {"sh", "SH"},        {"th", "TH"},   {"ph", "F"},    {"ck", "K"},     {"ng", "NG"},
    {"qu", "K W"},       {"wh", "W"},         {"kn", "N"},    {"wr", "R"},    {"ee", "IY"},    {"ea", "IY"},
    {"oo", "UW"},        {"ai", "EY"},        {"ay", "EY"},   {"oa", "OW"},   {"ou", "AW"},    {"ow", "OW"},
    {"oi", "OY"},        {"oy", "OY"},        {"au", "AO"},   {"aw", "AO"},   {"ie", "IY"},    {"er", "ER"},
    {"ir", "ER"},        {"ur", "ER"},        {"ar", "AA R"}, {"or", "AO R"}, {"x", "K S"},    {"a", "AE"},
    {"b", "B"},          {"d", "D"},          {"e", "EH"},    {"f", "F"},     {"g", "G"},      {"h", "HH"},
    {"i", "IH"},         {"j", "JH"},         {"k", "K"},     {"l", "L"},     {"m", "M"},      {"n", "N"},
    {"o", "AA"},         {"p", "P"},          {"r", "R"},     {"s", "S"},     {"t", "T"},      {"u", "AH"},
    {"v", "V"},          {"w", "W"},          {"z", "Z"},
};

// "y" counts as a vowel, so a word such as "gym" goes to the spelling rules and is not spelt out.
bool isVowel(QChar c)
{
    return QStringLiteral("aeiouy").contains(c);
}

} // namespace

PronunciationGuesser::PronunciationGuesser(Dictionary dictionary)
    : m_dictionary(std::move(dictionary))
{
}

QString PronunciationGuesser::guess(const QString &word, bool acronym) const
{
    // The vowel test comes before compound, so a word with no vowel is spelt out even when its
    // parts are known.
    if (acronym || std::none_of(word.cbegin(), word.cend(), isVowel))
        return spelt(word);
    if (const QString parts = compound(word); !parts.isEmpty())
        return parts;
    return byRules(word);
}

QString PronunciationGuesser::spelt(const QString &word)
{
    QStringList phones;
    for (const QChar c : word) {
        // Letters outside a to z, such as apostrophes, digits and accented letters, are skipped;
        // this also keeps the index into kLetters within its 26 entries.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            phones.append(QString::fromLatin1(kLetters[c.unicode() - 'a']));
    }
    return phones.join(QLatin1Char(' '));
}

// The plural or possessive of a known word, or two known words written as one.
QString PronunciationGuesser::compound(const QString &word) const
{
    if (word.endsWith(QLatin1Char('s'))) {
        // "cats" looks up "cat" and "dog's" looks up "dog"; with "cat" ending in T, the result is
        // that pronunciation plus " S".
        const QString single = m_dictionary(word.chopped(word.endsWith(QLatin1String("'s")) ? 2 : 1));
        if (!single.isEmpty()) {
            static const QStringList kVoiceless{QStringLiteral("P"), QStringLiteral("T"), QStringLiteral("K"),
                                                QStringLiteral("F"), QStringLiteral("TH")};
            // Only the word's last phone decides the ending: S after a voiceless one, Z after any
            // other.
            return single + (kVoiceless.contains(single.section(QLatin1Char(' '), -1)) ? QStringLiteral(" S")
                                                                                        : QStringLiteral(" Z"));
        }
    }
    // The longest first part is tried first, and the first split where both halves are known wins.
    // A word under six letters is never split, because split starts below kShortestPart.
    for (qsizetype split = word.size() - kShortestPart; split >= kShortestPart; --split) {
        const QString first = m_dictionary(word.left(split));
        if (first.isEmpty())
            continue;
        if (const QString second = m_dictionary(word.mid(split)); !second.isEmpty())
            return first + QLatin1Char(' ') + second;
    }
    return {};
}

QString PronunciationGuesser::byRules(const QString &word)
{
    QStringList phones;
    qsizetype index = 0;
    while (index < word.size()) {
        const QChar c = word.at(index);
        // A silent final "e" after a consonant; a doubled consonant sounds once.
        if (c == QLatin1Char('e') && index == word.size() - 1 && index > 1 && !isVowel(word.at(index - 1))) {
            ++index;
            continue;
        }
        // The second "l" of "hello" is skipped, but doubled vowels such as "ee" reach the spelling
        // table.
        if (index > 0 && c == word.at(index - 1) && !isVowel(c)) {
            ++index;
            continue;
        }
        // A "c" is decided here, before the table: soft before e, i or y ("city" gives S), hard
        // otherwise.
        if (c == QLatin1Char('c')) {
            const bool soft = index + 1 < word.size() && QStringLiteral("eiy").contains(word.at(index + 1));
            phones.append(soft ? QStringLiteral("S") : QStringLiteral("K"));
            ++index;
            continue;
        }
        if (c == QLatin1Char('y')) {
            // A "y" at the start sounds Y ("yes"); anywhere else it sounds IY ("happy").
            phones.append(index == 0 ? QStringLiteral("Y") : QStringLiteral("IY"));
            ++index;
            continue;
        }
        bool matched = false;
        // The first spelling that matches wins. For "nation" this gives "n" N, then "a" AE, then
        // "tion" SH AH N, making "N AE SH AH N".
        for (const auto &[spelling, sound] : kSpellings) {
            const QLatin1String letters(spelling);
            if (QStringView(word).mid(index).startsWith(letters)) {
                phones.append(QString::fromLatin1(sound));
                index += letters.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            ++index; // an apostrophe or a letter outside a-z says nothing
    }
    return phones.join(QLatin1Char(' '));
}
