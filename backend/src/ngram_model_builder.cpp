/*
 * Counts the n-grams of sentences padded with "<s>" and "</s>", up to kOrder words each, and
 * writes them as an ARPA language model text. addSentence only adds to the counts in m_counts;
 * arpa derives every value from those counts on each call. Unigrams get add-one smoothing, and
 * each higher order is interpolated with the next lower one using a Witten-Bell weight. Backoff
 * weights are computed from the leftover mass, and the result is written as log10 values in sorted
 * key order. vocabulary lists the distinct words seen, without the two markers.
 */
#include "ngram_model_builder.h"

#include <QMap>

#include <cmath>

namespace {

const QString kStart = QStringLiteral("<s>");
const QString kEnd = QStringLiteral("</s>");
constexpr double kNoProbability = -99.0; // what ARPA writes for log10(0)

// The words of an n-gram key without its last word, and without its first.
QString history(const QString &key)
{
    // For "a b c" the last blank gives "a b". A unigram has no blank and gets the empty history.
    const qsizetype blank = key.lastIndexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : key.left(blank);
}

QString shorter(const QString &key)
{
    const qsizetype blank = key.indexOf(QLatin1Char(' '));
    return blank < 0 ? QString() : key.mid(blank + 1);
}

// Fixed notation with six decimals, so every value is written in one form whatever its size.
QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 6);
}

} // namespace

void NgramModelBuilder::addSentence(const QStringList &words)
{
    // An empty sentence adds nothing, not even a "<s> </s>" pair.
    if (words.isEmpty())
        return;
    QStringList padded{kStart};
    padded += words;
    padded.append(kEnd);
    // Each position ends windows of one word up to kOrder words that stay inside the padded list,
    // so no n-gram spans two sentences. For [hi], padded to [<s>, hi, </s>], this counts "<s>",
    // "hi", "<s> hi", "</s>", "hi </s>", and "<s> hi </s>" when kOrder is at least 3.
    for (qsizetype end = 0; end < padded.size(); ++end) {
        for (int order = 1; order <= kOrder && order <= end + 1; ++order) {
            const QString key = padded.mid(end - order + 1, order).join(QLatin1Char(' '));
            ++m_counts[order - 1][key];
        }
    }
}

QStringList NgramModelBuilder::vocabulary() const
{
    QStringList words;
    for (auto it = m_counts[0].cbegin(); it != m_counts[0].cend(); ++it) {
        if (it.key() != kStart && it.key() != kEnd)
            words.append(it.key());
    }
    words.sort();
    return words;
}

QByteArray NgramModelBuilder::arpa() const
{
    // For every history: how often it was followed by anything, and by how many distinct words.
    struct Follow
    {
        qint64 total = 0;
        qint64 distinct = 0;
    };
    QHash<QString, Follow> follows[kOrder];
    // Every distinct n-gram key adds its count to its history's total and one to its distinct
    // followers.
    for (int order = 2; order <= kOrder; ++order) {
        for (auto it = m_counts[order - 1].cbegin(); it != m_counts[order - 1].cend(); ++it) {
            Follow &follow = follows[order - 1][history(it.key())];
            follow.total += it.value();
            ++follow.distinct;
        }
    }

    // Probabilities of the n-grams seen, by order; sorted maps keep the file stable.
    QMap<QString, double> probabilities[kOrder];
    // "<s>" is never predicted, so it is left out of the token total, while "</s>" counts.
    qint64 tokens = 0;
    for (auto it = m_counts[0].cbegin(); it != m_counts[0].cend(); ++it) {
        if (it.key() != kStart)
            tokens += it.value();
    }
    QMap<QString, double> &unigrams = probabilities[0];
    // Both markers are listed even with no sentences added. "<s>" stays at 0.0 and is written as
    // kNoProbability.
    unigrams.insert(kStart, 0.0);
    unigrams.insert(kEnd, 0.0);
    for (auto it = m_counts[0].cbegin(); it != m_counts[0].cend(); ++it)
        unigrams.insert(it.key(), 0.0);
    // Unigrams: every word but "<s>" may follow, each with one count more than it was seen.
    const double vocabularySize = double(unigrams.size() - 1);
    for (auto it = unigrams.begin(); it != unigrams.end(); ++it) {
        if (it.key() != kStart)
            it.value() = (double(m_counts[0].value(it.key())) + 1.0) / (double(tokens) + vocabularySize);
    }
    for (int order = 2; order <= kOrder; ++order) {
        for (auto it = m_counts[order - 1].cbegin(); it != m_counts[order - 1].cend(); ++it) {
            const Follow follow = follows[order - 1].value(history(it.key()));
            // After "<s>" only "hi" was seen once, so total is 1, distinct is 1 and the weight is
            // 0.5, giving P(hi | <s>) = 0.5·1/1 + 0.5·0.5 = 0.75.
            const double weight = double(follow.distinct) / double(follow.total + follow.distinct);
            const double lowerProbability = probabilities[order - 2].value(shorter(it.key()));
            probabilities[order - 1].insert(it.key(), (1.0 - weight) * double(it.value()) / double(follow.total) +
                                                          weight * lowerProbability);
        }
    }

    // Backoff weights: the mass left to unseen words after a history, spread as the shorter
    // history spreads its own.
    QMap<QString, double> backoffs[kOrder - 1];
    for (int order = 2; order <= kOrder; ++order) {
        QHash<QString, std::pair<double, double>> seen; // history -> (sum here, sum below)
        for (auto it = probabilities[order - 1].cbegin(); it != probabilities[order - 1].cend(); ++it) {
            auto &[here, below] = seen[history(it.key())];
            here += it.value();
            below += probabilities[order - 2].value(shorter(it.key()));
        }
        for (auto it = seen.cbegin(); it != seen.cend(); ++it) {
            // The 1e-9 floor keeps the ratio finite and its log defined when a history's seen
            // words take all the mass. For "<s>", 0.75 seen against 0.5 below gives
            // (1-0.75)/(1-0.5) = 0.5.
            const double left = std::max(1e-9, 1.0 - it.value().first);
            const double leftBelow = std::max(1e-9, 1.0 - it.value().second);
            backoffs[order - 2].insert(it.key(), left / leftBelow);
        }
    }

    QByteArray text = "\\data\\\n";
    for (int order = 1; order <= kOrder; ++order)
        text += "ngram " + QByteArray::number(order) + '=' + QByteArray::number(probabilities[order - 1].size()) + '\n';
    for (int order = 1; order <= kOrder; ++order) {
        text += "\n\\" + QByteArray::number(order) + "-grams:\n";
        for (auto it = probabilities[order - 1].cbegin(); it != probabilities[order - 1].cend(); ++it) {
            // Only a probability of 0.0, which is the "<s>" unigram, is written as -99.
            text += number(it.value() > 0.0 ? std::log10(it.value()) : kNoProbability) + '\t' + it.key().toUtf8();
            // The highest order has no backoff column, and only n-grams that serve as a history of
            // a longer n-gram have a weight to write.
            if (order < kOrder) {
                const auto backoff = backoffs[order - 1].constFind(it.key());
                if (backoff != backoffs[order - 1].cend())
                    text += '\t' + number(std::log10(backoff.value()));
            }
            text += '\n';
        }
    }
    text += "\n\\end\\\n";
    return text;
}
