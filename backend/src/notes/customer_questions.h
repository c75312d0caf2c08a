#pragma once

#include "language/transcript_text.h"

// The questions the customer asked in a meeting and whether the user's side answered them:
// an answer is one of the user's next lines (within three lines) that takes up the question's
// terms, starts with a yes or no, or gives a number to a how-much question. A reply that puts
// the answer off ("I'm not sure, I'll check", or as the first reply "I'll send you a quote")
// is recorded as promised, not as an answer.
class CustomerQuestions
{
public:
    enum class Outcome { Answered, Promised, Unanswered };

    struct Question
    {
        int sentence = 0; // index into TranscriptText::sentences()
        QString text;
        QString askedBy;
        Outcome outcome = Outcome::Unanswered;
        int answerSentence = -1; // the reply's sentence, for an answered or promised question
        QString answer;          // the answering sentence(s), for an answered question
    };

    static QList<Question> find(const TranscriptText &transcript);

    // Whether a sentence is a real question: a question mark (or, in unpunctuated speech, a
    // question word first), at least three words, and not small talk or call logistics.
    static bool isQuestion(const TranscriptText::Sentence &sentence);
    // Whether a reply puts an answer off instead of giving it.
    static bool isHedge(const QString &text);

private:
    static bool answers(const TranscriptText &transcript, const TranscriptText::Sentence &question, int line);
    static QString answerText(const TranscriptText &transcript, const TranscriptText::Sentence &question, int line,
                              int *sentence);
};
