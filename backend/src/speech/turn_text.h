#pragma once

#include "speech/speech_recognizer.h"

#include <QStringList>

// How recognised words are written as a turn's text.
class TurnText
{
public:
    // The words as they were heard, separated by blanks: "we can offer a discount".
    static QString plain(const QList<RecognizedWord> &words);
    // As a sentence: a capital first letter, the pronoun "I" in capitals and a closing mark,
    // "?" for a question (see QuestionStart) and "." otherwise: "We can offer a discount.",
    // "Can you send the contract?"
    static QString sentence(const QList<RecognizedWord> &words);
    // A written line as a sentence: its first letter in capitals and, unless it already ends
    // with a full stop, a question mark or an exclamation mark, "?" or "." as above.
    static QString sentence(const QString &line);
    // The words of a written line in the recogniser's form: lower case, without punctuation
    // (apostrophes inside words stay).
    static QStringList spokenWords(const QString &line);
};
