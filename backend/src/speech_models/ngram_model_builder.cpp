#include "speech_models/ngram_model_builder.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

const QString kStart = QStringLiteral("<s>");
const QString kEnd = QStringLiteral("</s>");
constexpr int kStartId = 0;
constexpr int kEndId = 1;
constexpr double kNoProbability = -99.0; // what ARPA writes for log10(0)

// An n-gram as the numbers of its words among the model's, kIdBits each.
constexpr int kIdBits = 21;
constexpr quint64 kIdMask = (quint64(1) << kIdBits) - 1;

quint64 pack(quint64 history, int word)
{
    return (history << kIdBits) | quint64(word);
}

int lastWord(quint64 key)
{
    return int(key & kIdMask);
}

quint64 withoutLast(quint64 key)
{
    return key >> kIdBits;
}

quint64 withoutFirst(quint64 key, int order)
{
    return key & ((quint64(1) << (kIdBits * (order - 1))) - 1);
}

QByteArray number(double value)
{
    return QByteArray::number(value, 'f', 6);
}

struct Follow
{
    qint64 total = 0;    // how often the history was followed by anything
    qint64 distinct = 0; // by how many distinct words
};

struct Ngram
{
    qint64 count = 0;
    double probability = 0.0;
};

// What is left after a history, here and after its shorter history, over the n-grams kept.
struct Left
{
    double here = 0.0;
    double below = 0.0;
    double backoff() const { return std::max(1e-9, 1.0 - here) / std::max(1e-9, 1.0 - below); }
};

// The smallest counts of the bigrams and of the trigrams kept so that at most maxNgrams are:
// trigrams go first, then bigrams seen as often, so that every kept trigram keeps the bigrams it
// begins and ends with (they were seen at least as often).
std::pair<qint64, qint64> thresholds(const QHash<quint64, Ngram> &bigrams, const QHash<quint64, Ngram> &trigrams,
                                     qsizetype maxNgrams)
{
    const auto sortedCounts = [](const QHash<quint64, Ngram> &ngrams) {
        std::vector<qint64> counts;
        counts.reserve(std::size_t(ngrams.size()));
        for (const Ngram &ngram : ngrams)
            counts.push_back(ngram.count);
        std::sort(counts.begin(), counts.end());
        return counts;
    };
    const std::vector<qint64> bigramCounts = sortedCounts(bigrams);
    const std::vector<qint64> trigramCounts = sortedCounts(trigrams);
    const auto atLeast = [](const std::vector<qint64> &counts, qint64 threshold) {
        return qsizetype(counts.end() - std::lower_bound(counts.begin(), counts.end(), threshold));
    };
    qint64 bigramThreshold = 1;
    qint64 trigramThreshold = 1;
    while (atLeast(bigramCounts, bigramThreshold) + atLeast(trigramCounts, trigramThreshold) > maxNgrams) {
        if (trigramThreshold == bigramThreshold)
            ++trigramThreshold;
        else
            ++bigramThreshold;
    }
    return {bigramThreshold, trigramThreshold};
}

} // namespace

NgramModelBuilder::NgramModelBuilder()
{
    idOf(kStart);
    idOf(kEnd);
}

int NgramModelBuilder::idOf(const QString &word)
{
    const auto found = m_ids.constFind(word);
    if (found != m_ids.cend())
        return found.value();
    const int id = int(m_words.size());
    m_ids.insert(word, id);
    m_words.append(word);
    m_seen.push_back(0);
    m_kept.push_back(true);
    return id;
}

void NgramModelBuilder::addSentence(const QStringList &words)
{
    if (words.isEmpty())
        return;
    ++m_seen[kStartId];
    m_tokens.push_back(kStartId);
    for (const QString &word : words) {
        const int id = idOf(word);
        ++m_seen[std::size_t(id)];
        m_tokens.push_back(id);
    }
    ++m_seen[kEndId];
    m_tokens.push_back(kEndId);
}

QSet<QString> NgramModelBuilder::wordsSeen() const
{
    return QSet<QString>(m_words.cbegin() + 2, m_words.cend());
}

void NgramModelBuilder::limitVocabulary(const QSet<QString> &always, qsizetype maxOthers)
{
    std::vector<int> others;
    for (int id = kEndId + 1; id < int(m_words.size()); ++id) {
        if (!always.contains(m_words.at(id)))
            others.push_back(id);
    }
    if (qsizetype(others.size()) <= maxOthers)
        return;
    const auto kept = others.begin() + maxOthers;
    std::nth_element(others.begin(), kept, others.end(), [this](int a, int b) {
        return m_seen[std::size_t(a)] != m_seen[std::size_t(b)] ? m_seen[std::size_t(a)] > m_seen[std::size_t(b)]
                                                                : m_words.at(a) < m_words.at(b);
    });
    for (auto it = kept; it != others.end(); ++it)
        m_kept[std::size_t(*it)] = false;
}

QStringList NgramModelBuilder::vocabulary() const
{
    QStringList words;
    for (int id = kEndId + 1; id < int(m_words.size()); ++id) {
        if (m_kept[std::size_t(id)])
            words.append(m_words.at(id));
    }
    words.sort();
    return words;
}

QByteArray NgramModelBuilder::arpa(qsizetype maxNgrams) const
{
    // The words of the model, numbered densely.
    std::vector<int> dense(m_words.size(), -1);
    QStringList words;
    for (int id = 0; id < int(m_words.size()); ++id) {
        if (m_kept[std::size_t(id)]) {
            dense[std::size_t(id)] = int(words.size());
            words.append(m_words.at(id));
        }
    }
    if (quint64(words.size()) > kIdMask)
        throw std::length_error("Too many words for a language model");

    // Counts of the bigrams and trigrams of the model's words.
    QHash<quint64, Ngram> ngrams[kOrder - 1];
    int first = -1; // the words before this one in its sentence; -1 for none or one left out
    int second = -1;
    for (const int token : m_tokens) {
        const int word = dense[std::size_t(token)];
        if (token == kStartId) {
            first = -1;
            second = word;
            continue;
        }
        if (word >= 0 && second >= 0) {
            ++ngrams[0][pack(quint64(second), word)].count;
            if (first >= 0)
                ++ngrams[1][pack(pack(quint64(first), second), word)].count;
        }
        first = second;
        second = word;
    }

    // Unigrams: every word but "<s>" may follow, each with one count more than it was seen.
    std::vector<double> unigrams(std::size_t(words.size()), 0.0);
    qint64 tokens = 0;
    for (int id = kEndId; id < int(m_words.size()); ++id) {
        if (m_kept[std::size_t(id)])
            tokens += m_seen[std::size_t(id)];
    }
    const double vocabularySize = double(words.size() - 1);
    for (int id = kEndId; id < int(m_words.size()); ++id) {
        if (m_kept[std::size_t(id)])
            unigrams[std::size_t(dense[std::size_t(id)])] =
                (double(m_seen[std::size_t(id)]) + 1.0) / (double(tokens) + vocabularySize);
    }
    // Higher orders, each interpolated with the one below.
    const auto lower = [&](int order, quint64 key) {
        return order == 2 ? unigrams[std::size_t(lastWord(key))]
                          : ngrams[0].value(withoutFirst(key, order)).probability;
    };
    for (int order = 2; order <= kOrder; ++order) {
        QHash<quint64, Follow> follows;
        for (auto it = ngrams[order - 2].cbegin(); it != ngrams[order - 2].cend(); ++it) {
            Follow &follow = follows[withoutLast(it.key())];
            follow.total += it->count;
            ++follow.distinct;
        }
        for (auto it = ngrams[order - 2].begin(); it != ngrams[order - 2].end(); ++it) {
            const Follow follow = follows.value(withoutLast(it.key()));
            const double weight = double(follow.distinct) / double(follow.total + follow.distinct);
            it->probability =
                (1.0 - weight) * double(it->count) / double(follow.total) + weight * lower(order, it.key());
        }
    }

    // The n-grams seen least often are left out; backoff weights spread the mass left to unseen
    // words after a history as the shorter history spreads its own.
    const auto [bigramThreshold, trigramThreshold] = thresholds(ngrams[0], ngrams[1], maxNgrams);
    using Iterator = QHash<quint64, Ngram>::iterator;
    ngrams[0].removeIf([threshold = bigramThreshold](Iterator it) { return it->count < threshold; });
    ngrams[1].removeIf([threshold = trigramThreshold](Iterator it) { return it->count < threshold; });
    QHash<quint64, Left> left[kOrder - 1];
    for (int order = 2; order <= kOrder; ++order) {
        for (auto it = ngrams[order - 2].cbegin(); it != ngrams[order - 2].cend(); ++it) {
            Left &history = left[order - 2][withoutLast(it.key())];
            history.here += it->probability;
            history.below += lower(order, it.key());
        }
    }

    // Entries sorted by their words keep the file stable.
    const auto text = [&words](quint64 key, int order) {
        QStringList parts;
        for (int i = order - 1; i >= 0; --i)
            parts.append(words.at(int((key >> (kIdBits * i)) & kIdMask)));
        return parts.join(QLatin1Char(' '));
    };
    QByteArray arpa = "\\data\\\n";
    const qsizetype sizes[kOrder] = {words.size(), ngrams[0].size(), ngrams[1].size()};
    for (int order = 1; order <= kOrder; ++order)
        arpa += "ngram " + QByteArray::number(order) + '=' + QByteArray::number(sizes[order - 1]) + '\n';
    for (int order = 1; order <= kOrder; ++order) {
        std::vector<std::pair<QString, quint64>> entries;
        entries.reserve(std::size_t(sizes[order - 1]));
        if (order == 1) {
            for (int word = 0; word < int(words.size()); ++word)
                entries.emplace_back(words.at(word), quint64(word));
        } else {
            for (auto it = ngrams[order - 2].cbegin(); it != ngrams[order - 2].cend(); ++it)
                entries.emplace_back(text(it.key(), order), it.key());
        }
        std::sort(entries.begin(), entries.end());
        arpa += "\n\\" + QByteArray::number(order) + "-grams:\n";
        for (const auto &[spelling, key] : entries) {
            const double probability =
                order == 1 ? unigrams[std::size_t(key)] : ngrams[order - 2].value(key).probability;
            arpa += number(probability > 0.0 ? std::log10(probability) : kNoProbability) + '\t' + spelling.toUtf8();
            if (order < kOrder) {
                const auto history = left[order - 1].constFind(key);
                if (history != left[order - 1].cend())
                    arpa += '\t' + number(std::log10(history->backoff()));
            }
            arpa += '\n';
        }
    }
    arpa += "\n\\end\\\n";
    return arpa;
}
