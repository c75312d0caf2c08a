/*
 * Counts word errors of a transcript as the edit distance between its spoken words and the
 * reference's, keeping the error count and the number of words said apart so that several results
 * can be summed before dividing.
 */
#include "support/word_error_rate.h"

#include "speech/turn_text.h"

#include <vector>

WordErrorRate WordErrorRate::between(const QString &reference, const QString &hypothesis)
{
    const QStringList said = TurnText::spokenWords(reference);
    const QStringList heard = TurnText::spokenWords(hypothesis);
    // Edit distance over words, one row at a time.
    std::vector<qsizetype> previous(std::size_t(heard.size()) + 1);
    std::vector<qsizetype> current(previous.size());
    for (qsizetype j = 0; j <= heard.size(); ++j)
        previous[std::size_t(j)] = j;
    // Row i holds the cost of turning the first i said words into each prefix of the heard ones; a
    // deletion, insertion or substitution costs 1, a match 0.
    for (qsizetype i = 1; i <= said.size(); ++i) {
        current[0] = i;
        for (qsizetype j = 1; j <= heard.size(); ++j) {
            const auto index = std::size_t(j);
            current[index] = std::min({previous[index] + 1, current[index - 1] + 1,
                                       previous[index - 1] + (said.at(i - 1) == heard.at(j - 1) ? 0 : 1)});
        }
        std::swap(previous, current);
    }
    // After the last swap previous is the final row. "the cat sat" against "the cat sat down"
    // gives {1, 3}; an empty reference leaves the first row, so every heard word counts as an
    // error over 0 words.
    return {previous.back(), said.size()};
}

WordErrorRate &WordErrorRate::operator+=(const WordErrorRate &other)
{
    // Sums counts rather than averaging rates: 1 of 10 and 3 of 30 make 4 of 40.
    errors += other.errors;
    words += other.words;
    return *this;
}
