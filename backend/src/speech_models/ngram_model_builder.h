#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QStringList>

#include <limits>
#include <vector>

// A trigram language model estimated from sentences of words, written in the ARPA text format
// that pocketsphinx reads. Probabilities are Witten-Bell smoothed (each order interpolated with
// the one below; unigrams add one to every count) and stored in backoff form;
// the output depends only on the sentences added, not on their order. Its size may be bounded:
// the vocabulary to the words seen most often, the bigrams and trigrams to those seen most often.
class NgramModelBuilder
{
public:
    static constexpr int kOrder = 3;
    static constexpr qsizetype kUnlimited = std::numeric_limits<qsizetype>::max();

    NgramModelBuilder();

    // One sentence of lower-case words; "<s>" and "</s>" are added around it.
    void addSentence(const QStringList &words);

    // Every word seen so far.
    QSet<QString> wordsSeen() const;
    // Keeps the words of always and, of the others, the maxOthers seen most often (alphabetical
    // among equals); the n-grams of any other word are left out of the model.
    void limitVocabulary(const QSet<QString> &always, qsizetype maxOthers);

    // Every word of the model, sorted.
    QStringList vocabulary() const;
    // The model, with at most maxNgrams bigrams and trigrams: those seen fewest times are left
    // out, trigrams before bigrams seen as often; the probabilities of what is kept are
    // estimated from everything seen. An empty model (no sentences) still holds "<s>" and "</s>".
    QByteArray arpa(qsizetype maxNgrams = kUnlimited) const;

private:
    int idOf(const QString &word);

    QHash<QString, int> m_ids;
    QStringList m_words;        // by id
    std::vector<qint64> m_seen; // how often each word was seen, by id
    std::vector<bool> m_kept;   // whether each word is in the model, by id
    std::vector<int> m_tokens;  // the sentences' words, each sentence with "<s>" and "</s>"
};
