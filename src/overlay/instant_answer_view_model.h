#pragma once

#include "api/transcript_item.h"
#include "overlay/instant_answer_request_body.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <optional>

class Delay;
class InstantAnswerAPI;
class LiveTranscription;

// The state of one opening of the instant-answer panel. Asking turns the live transcript into
// transcript items and sends the answer request at once and the question-options request 0.2
// seconds later, both with one new request id; choosing one of the other questions asks for an
// answer to it. Everything runs on the GUI thread and reports through the properties only.
//
// Mend: questions may overlap (refreshing, choosing while an answer loads). Only the latest
// question's replies change the answer, the question, the error and the answer's loading flag;
// only the latest asked transcript's options reply changes the options and their loading flag.
// A reply to an older question is dropped. An empty question from the backend counts as none
// (it is neither shown nor offered again as an option).
class InstantAnswerViewModel : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kOptionsDelay{200};

    // The transcription is watched, not owned (it may go away); the client and the delay are not
    // owned and outlive the view model.
    InstantAnswerViewModel(LiveTranscription *transcription, InstantAnswerAPI &api, Delay &delay,
                           QObject *parent = nullptr);

    const std::optional<QString> &askedQuestion() const { return m_askedQuestion; }
    const std::optional<QString> &answer() const { return m_answer; }
    const QStringList &questionOptions() const { return m_questionOptions; }
    bool isLoadingAnswer() const { return m_isLoadingAnswer; }
    bool isLoadingOptions() const { return m_isLoadingOptions; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }

    // Asks about the transcript as it stands now; returns once both requests have ended.
    QCoro::Task<void> askQuestion();
    // Asks for an answer to one of the other questions.
    QCoro::Task<void> askFineTunedQuestion(QString question);

Q_SIGNALS:
    void askedQuestionChanged();
    void answerChanged();
    void questionOptionsChanged();
    void isLoadingAnswerChanged();
    void isLoadingOptionsChanged();
    void errorMessageChanged();

private:
    QCoro::Task<void> fetchAnswer(InstantAnswerRequestBody body, quint64 question);
    QCoro::Task<void> fetchQuestionOptions(QUuid requestId, QList<TranscriptItem> items, quint64 question);
    QList<TranscriptItem> transcriptItems() const;

    void setAskedQuestion(std::optional<QString> question);
    void setAnswer(std::optional<QString> answer);
    void setQuestionOptions(QStringList options);
    void setLoadingAnswer(bool loading);
    void setLoadingOptions(bool loading);
    void setErrorMessage(std::optional<QString> message);

    QPointer<LiveTranscription> m_transcription;
    InstantAnswerAPI &m_api;
    Delay &m_delay;
    std::optional<QString> m_askedQuestion;
    std::optional<QString> m_answer;
    QStringList m_questionOptions;
    bool m_isLoadingAnswer = false;
    bool m_isLoadingOptions = false;
    std::optional<QString> m_errorMessage;
    quint64 m_latestQuestion = 0;      // every question, asked or chosen
    quint64 m_latestAskedQuestion = 0; // the questions asked from the transcript (with options)
};
