#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Which sentences of a passage can answer a question: its statements. A question says nothing
// about its answer, so it never counts: a sentence that ends with "?", or one after a speaker's
// label ("Others: what does it cost") that opens with a question word. Neither do the meeting
// notes' lines that say a question got no answer, nor the sentence just before such a line (the
// question they are about). A passage that only repeats a question, or says it was not
// answered, has no answering sentence; an FAQ entry's answer after its question has.
class AnsweringSentences
{
public:
    // How the meeting notes say that a customer's question got no answer in the meeting.
    static const QString kNotAnswered;
    static const QString kAnswerPromised;

    // One flag per sentence: whether it can answer.
    static QList<bool> of(const QStringList &sentences);
    // The answering sentences of a passage, one per line.
    static QString in(const QString &passage);
};
