#pragma once

#include <QByteArray>
#include <QSet>
#include <QStringList>

// The pronunciation dictionary of a domain model, written once when the model is built so that a
// decoder only reads it: the entries of the common words and of the model's words that the
// US-English dictionary has, then a guessed pronunciation for each model word it lacks, then the
// British alternates of the model words' pronunciations.
class ModelDictionary
{
public:
    // entries: the US-English dictionary's lines for the common and the model's words, in its
    // own format ("word phones", "word(2) phones"); vocabulary: the model's words, sorted;
    // acronyms: those of them said letter by letter.
    static QByteArray of(const QByteArray &entries, const QStringList &vocabulary, const QSet<QString> &acronyms);
};
