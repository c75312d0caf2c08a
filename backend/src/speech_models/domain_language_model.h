#pragma once

#include <QSet>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <stop_token>

class CommonWords;

// The language model of sales conversations that the recogniser mixes with its generic one:
// estimated from the corpus of sales talk that ships with the backend and from a company's own
// text (knowledge items, meeting notes), and written where pocketsphinx can read it, with the
// pronunciation dictionary of its words and the common ones when those are given: every word
// pronounced, guessed where the dictionary lacks it, so that a decoder only reads the files.
// Bounded whatever the company's text: its first kMaxCompanyCharacters are read, the sales talk's
// words are always kept and of the company's others the kMaxCompanyWords said most often, and
// the kMaxNgrams bigrams and trigrams said most often. Immutable once built, so decoders on
// several threads may load it at once.
class DomainLanguageModel
{
public:
    static constexpr qsizetype kMaxCompanyCharacters = 12'000'000;
    static constexpr qsizetype kMaxCompanyWords = 15'000;
    static constexpr qsizetype kMaxNgrams = 300'000;

    // None when stop was requested before it was done. Throws std::runtime_error when the model
    // cannot be written.
    static std::shared_ptr<const DomainLanguageModel>
    build(const QStringList &companyTexts = {}, const CommonWords *common = nullptr, std::stop_token stop = {});

    // The sentences of the corpus that ships with the backend, one a line.
    static QString salesTalk();
    // Removes the folders of models that a process which is gone left in the temporary folder
    // (a backend killed without its chance to remove them).
    static void removeAbandoned();

    QString arpaPath() const { return m_directory.filePath(QStringLiteral("sales.arpa")); }
    // The dictionary of the words to listen for: the model's own and the common ones; empty
    // when it was built without common words (every word of the dictionary is heard).
    QString dictionaryPath() const { return m_dictionaryPath; }
    // The model's words, sorted.
    const QStringList &vocabulary() const { return m_vocabulary; }
    // Whether a word of the model was written in capitals, so that it is said letter by letter.
    bool isAcronym(const QString &word) const { return m_acronyms.contains(word); }

private:
    DomainLanguageModel();
    static bool write(const QString &path, const QByteArray &contents);

    QTemporaryDir m_directory;
    QString m_dictionaryPath;
    QStringList m_vocabulary;
    QSet<QString> m_acronyms;
};
