#pragma once

#include "http/reply.h"

class AnswerLogStore;
class Authenticator;
class Clock;
class Router;

// The in-meeting assistant's answers: an answer to the question in the live transcript, the
// question recognised there with other questions worth asking, and an answer to a question the
// user picked. Stateless between calls, so the options may be asked before the answer. Every
// answer is logged (its time only) for the meeting it falls into. Neither the transcript nor
// the questions nor the answers reach the server's log. The knowledge is searched on a reader
// thread, beside other requests.
class InstantAnswerEndpoints {
public:
    // Only the latest lines of a long transcript are searched for questions.
    static constexpr qsizetype kLinesSearchedForQuestions = 200;
    static constexpr int kMaximumHistoryQuestions = 3;
    static constexpr qsizetype kMaximumQuestionLength = 2000;

    InstantAnswerEndpoints(const AnswerLogStore &log, const Authenticator &authenticator, const Clock &clock);

    void addRoutes(Router &router) const;

private:
    Reply answerTranscript(const QHttpServerRequest &request) const;
    Reply questionOptions(const QHttpServerRequest &request, const QString &requestId) const;
    Reply answerChosenQuestion(const QHttpServerRequest &request) const;

    const AnswerLogStore &m_log;
    const Authenticator &m_authenticator;
    const Clock &m_clock;
};
