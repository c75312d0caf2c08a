/*
 * Gathers the words the recogniser listens for beyond the domain model's own, and hands out their
 * dictionary lines. load() keeps the whole dictionary as bytes and the likeliest unigrams of the
 * generic model as a set, and throws when either file cannot be read. dictionaryWith() then only
 * scans those held bytes, with no model open.
 */
#include "speech_models/common_words.h"

#include "speech_models/recognizer_log.h"

#include <sphinxbase/logmath.h>
#include <sphinxbase/ngram_model.h>

#include <QDir>
#include <QFile>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

CommonWords CommonWords::load(const QString &modelDirectory)
{
    const QDir directory(modelDirectory);
    CommonWords common;
    QFile dictionary(directory.filePath(QStringLiteral("cmudict-en-us.dict")));
    if (!dictionary.open(QIODevice::ReadOnly))
        throw std::runtime_error(("Cannot read the speech dictionary in " + modelDirectory).toStdString());
    // Held whole so that each later dictionaryWith() call scans memory, not the file.
    common.m_dictionary = dictionary.readAll();

    RecognizerLog::silence();
    logmath_t *logmath = logmath_init(1.0001, 0, 0);
    ngram_model_t *model =
        ngram_model_read(nullptr, QFile::encodeName(directory.filePath(QStringLiteral("en-us.lm.bin"))).constData(),
                         NGRAM_AUTO, logmath);
    // The log base is freed before throwing, as it is after a successful read.
    if (model == nullptr) {
        logmath_free(logmath);
        throw std::runtime_error(("Cannot read the generic language model in " + modelDirectory).toStdString());
    }
    std::vector<std::pair<int32, QString>> unigrams;
    // Unigram ids run from 0 to size - 1.
    const auto size = int32(ngram_model_get_counts(model)[0]); // the unigrams
    unigrams.reserve(std::size_t(size));
    for (int32 id = 0; id < size; ++id) {
        int32 used = 0;
        // With no history this is the word's unigram log probability, so a larger value is
        // likelier. The order actually used, written into used, is not needed.
        unigrams.emplace_back(ngram_ng_prob(model, id, nullptr, 0, &used), QString::fromUtf8(ngram_word(model, id)));
    }
    ngram_model_free(model);
    logmath_free(logmath);
    // Likeliest first; words of equal probability in alphabetical order, so the choice is stable.
    const auto kept = unigrams.begin() + std::min<std::ptrdiff_t>(kCount, std::ptrdiff_t(unigrams.size()));
    std::partial_sort(unigrams.begin(), kept, unigrams.end(), [](const auto &a, const auto &b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (auto it = unigrams.begin(); it != kept; ++it)
        common.m_words.insert(it->second);
    return common;
}

QByteArray CommonWords::dictionaryWith(const QStringList &words) const
{
    const QSet<QString> extra(words.cbegin(), words.cend());
    QByteArray kept;
    // A last line without a newline is still taken, because next falls back to the size.
    for (qsizetype start = 0; start < m_dictionary.size();) {
        qsizetype next = m_dictionary.indexOf('\n', start);
        next = next < 0 ? m_dictionary.size() : next + 1;
        const QByteArrayView line = QByteArrayView(m_dictionary).sliced(start, next - start);
        start = next;
        // "word phones" or, for another pronunciation, "word(2) phones".
        qsizetype end = 0;
        // The word ends at the first blank or "(", so "read(2)" counts as "read" and every
        // pronunciation of a kept word is kept.
        while (end < line.size() && line.at(end) != ' ' && line.at(end) != '(')
            ++end;
        const QString word = QString::fromUtf8(line.first(end));
        // The line goes in with its newline, so the result keeps the dictionary's format and
        // order.
        if (m_words.contains(word) || extra.contains(word))
            kept.append(line);
    }
    return kept;
}
