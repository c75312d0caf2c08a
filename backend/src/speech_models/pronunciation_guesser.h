#pragma once

#include <QString>

#include <functional>

// Pronunciations, in the phones of the US-English dictionary, for words the dictionary lacks:
// acronyms letter by letter ("CRM" is "S IY AA R EH M"), words made of two known words
// ("hubspot" is "hub" then "spot"), the plural of a known word, and the rest by spelling rules.
class PronunciationGuesser
{
public:
    // The dictionary's pronunciation of a word, empty when it has none.
    using Dictionary = std::function<QString(const QString &word)>;

    explicit PronunciationGuesser(Dictionary dictionary);

    // word is lower case; spelt out when it is an acronym or has no vowel.
    QString guess(const QString &word, bool acronym) const;

    static QString spelt(const QString &word);
    static QString byRules(const QString &word);

private:
    QString compound(const QString &word) const;

    Dictionary m_dictionary;
};
