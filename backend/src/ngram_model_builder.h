#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>

// A trigram language model estimated from sentences of words, written in the ARPA text format
// that pocketsphinx reads. Probabilities are Witten-Bell smoothed (each order interpolated with
// the one below; unigrams add one to every count) and stored in backoff form;
// the output depends only on the sentences added, not on their order.
class NgramModelBuilder
{
public:
    static constexpr int kOrder = 3;

    // One sentence of lower-case words; "<s>" and "</s>" are added around it.
    void addSentence(const QStringList &words);

    // Every word seen, sorted.
    QStringList vocabulary() const;
    // The model; an empty one (no sentences) still holds "<s>" and "</s>".
    QByteArray arpa() const;

private:
    // Counts of n-grams by order, each key the words joined by blanks.
    QHash<QString, qint64> m_counts[kOrder];
};
