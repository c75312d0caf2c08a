#pragma once

#include <QString>
#include <QStringList>

// Finds the questions in what was said. A sentence is a question when it ends with "?" or,
// since speech may come without punctuation, when it has no closing mark and starts (after
// fillers such as "so" or "okay") with a question word; the question is given from that word
// on. A sentence closed by "." or "!" is no question: a turn that holds none is answered as a
// topic.
class QuestionFinder {
public:
    // The last question in text; empty when it holds none.
    static QString lastQuestionIn(const QString &text);

    // Every question in text, in order.
    static QStringList questionsIn(const QString &text);

    // The question to answer: the current message's last question, else the latest question
    // of the history, else the current message as it is.
    static QString questionToAnswer(const QString &currentMessage, const QStringList &history);

    // Whether two questions say the same, ignoring case, blanks and punctuation.
    static bool sameQuestion(const QString &first, const QString &second);
};
