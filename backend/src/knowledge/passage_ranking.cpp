/*
 * Reorders search hits by a term-frequency score in which rarer stems count more and longer
 * passages count less. Words in the source name weigh 1.5 and words in the section heading weigh
 * 2, against 1 for a body word. best counts the wanted stems and the weighted length of each hit,
 * then counts how many hits hold each stem. It scores every hit and returns the top count, keeping
 * tied hits in input order.
 */
#include "knowledge/passage_ranking.h"

#include "language/search_terms.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Limits how much repeats of one stem add. A stem seen 2 times in a passage of average length
// scores 2 × 2.2 / (2 + 1.2) = 1.375 times its rarity.
constexpr double kSaturation = 1.2;    // k1
constexpr double kLengthWeight = 0.75; // b
constexpr double kNameWeight = 1.5;
constexpr double kSectionWeight = 2.0;

// How often each wanted stem occurs in a passage, its name and heading weighing more; and the
// passage's length in words.
struct Counts
{
    QHash<QString, double> stems;
    double length = 0;

    void add(const QString &text, double weight, const QSet<QString> &wanted)
    {
        for (const QString &word : SearchTerms::words(text)) {
            length += weight;
            if (const QString stem = SearchTerms::stem(word); wanted.contains(stem))
                stems[stem] += weight;
        }
    }
};

} // namespace

QList<KnowledgeSearch::Hit> PassageRanking::best(const QList<KnowledgeSearch::Hit> &hits, const QStringList &terms,
                                                 qsizetype count)
{
    QStringList stems;
    for (const QString &term : terms)
        stems.append(SearchTerms::stem(term));
    const QSet<QString> wanted(stems.cbegin(), stems.cend());
    QList<Counts> counts(hits.size());
    double totalLength = 0;
    QHash<QString, int> holding;
    for (qsizetype index = 0; index < hits.size(); ++index) {
        Counts &passage = counts[index];
        passage.add(hits.at(index).sourceName, kNameWeight, wanted);
        passage.add(hits.at(index).section, kSectionWeight, wanted);
        passage.add(hits.at(index).text, 1.0, wanted);
        totalLength += passage.length;
        for (const QString &stem : std::as_const(stems)) {
            if (passage.stems.contains(stem))
                ++holding[stem];
        }
    }
    const double passages = double(hits.size());
    // When there are no hits, or every passage is empty, the average is still at least 1, so the
    // length ratio never divides by zero.
    const double averageLength = hits.isEmpty() ? 1 : std::max(1.0, totalLength / passages);
    QList<double> scores(hits.size(), 0);
    for (qsizetype index = 0; index < hits.size(); ++index) {
        const Counts &passage = counts.at(index);
        for (const QString &stem : std::as_const(stems)) {
            const double frequency = passage.stems.value(stem);
            if (frequency == 0)
                continue;
            const double held = holding.value(stem);
            // Example: with 4 hits and the stem in 1 of them, rarity is ln(1 + 3.5 / 1.5) ≈ 1.20.
            // The added 1 keeps rarity positive even when every hit holds the stem.
            const double rarity = std::log(1 + (passages - held + 0.5) / (held + 0.5));
            scores[index] += rarity * frequency * (kSaturation + 1)
                / (frequency + kSaturation * (1 - kLengthWeight + kLengthWeight * passage.length / averageLength));
        }
    }
    QList<qsizetype> order(hits.size());
    std::iota(order.begin(), order.end(), 0);
    // stable_sort keeps the input order among equal scores, including the hits that matched no
    // stem and scored 0.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return scores.at(a) > scores.at(b); });
    QList<KnowledgeSearch::Hit> ranked;
    // A count above the number of hits returns all of them; a count of 0 or less returns none.
    for (qsizetype index = 0; index < std::min(count, order.size()); ++index)
        ranked.append(hits.at(order.at(index)));
    return ranked;
}
