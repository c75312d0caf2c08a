#pragma once

#include <QList>
#include <QSet>
#include <QStringList>

// Written text as the words a speaker says, for building a language model: sentences of
// lower-case words, numbers written out ("$1,450" is "one thousand four hundred fifty
// dollars", "15 %" is "fifteen percent", "31st" is "thirty first"), hyphenated words apart.
class SpokenWords
{
public:
    struct Text
    {
        QList<QStringList> sentences;
        QSet<QString> acronyms; // words written in capitals ("CRM", "SSO"), in lower case
    };

    static Text of(const QString &text);
    // A whole number in words: 1450 is "one thousand four hundred fifty".
    static QStringList number(qint64 value);
};
