#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

// The words the recogniser listens for beyond its domain model's own: the kCount likeliest words
// of the generic US-English model. The generic model knows some seventy thousand words; its rare
// ones won over the words said wherever the audio was unclear ("linux" for "next email"), and a
// rare word that is said is seldom one of them in a sales call. Immutable once loaded, so any
// thread may read it.
class CommonWords
{
public:
    static constexpr int kCount = 10000;

    // Reads the generic model "en-us.lm.bin" and the dictionary "cmudict-en-us.dict" of the
    // model directory, the dictionary once for every model built after; throws
    // std::runtime_error when one cannot be read.
    static CommonWords load(const QString &modelDirectory);

    // The dictionary's entries (every pronunciation) of the common words and of the words given,
    // in the dictionary's own format and order.
    QByteArray dictionaryWith(const QStringList &words) const;

private:
    CommonWords() = default;

    QByteArray m_dictionary;
    QSet<QString> m_words;
};
