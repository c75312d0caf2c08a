#pragma once

#include "language/transcript_text.h"

// The next steps agreed in a meeting: promises ("I'll send the quote"), proposals ("let's
// schedule a call"), requests ("could you send the report", "please include ...") and named
// action items, each with who said it and, where the sentence names one, when it is due.
class NextSteps
{
public:
    struct Step
    {
        int sentence = 0; // index into TranscriptText::sentences()
        QString text;
        QString owner;
        QString due; // "by Friday", "next week", ... or empty
    };

    static constexpr int kMaximum = 10;

    static QList<Step> find(const TranscriptText &transcript);

    static bool isNextStep(const QString &sentence);
    // The first phrase of a sentence that says when something happens, as written.
    static QString duePhrase(const QString &sentence);
};
