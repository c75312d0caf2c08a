/*
 * Test doubles for the instant-answer view model. FakeInstantAnswerAPI implements each
 * InstantAnswerAPI method as a coroutine that records a PendingAnswerCall, then suspends until the
 * test calls reply or fail on that call. A failure is rethrown as the APIError inside the
 * suspended coroutine, so the model sees a failing API call. Tests find calls by kind through
 * callsOf or last, and liveLine, answerReply and optionsReply build the data that goes in and
 * comes back.
 */
#pragma once

#include "api/api_error.h"
#include "overlay/instant_answer_api.h"
#include "support/fake_live_transcription.h"

#include <QCoro/QCoroSignal>
#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <optional>

// One request to the fake instant-answer backend, answered when the test says.
class PendingAnswerCall final : public QObject
{
    Q_OBJECT

public:
    enum class Kind { answer, options, chosenQuestion };

    // Only the fields for this kind are filled in, as the trailing comments show; the other fields
    // keep their defaults.
    Kind kind;
    std::optional<InstantAnswerRequestBody> body;   // answer
    QUuid requestId;                                // options
    QList<TranscriptItem> items;                    // options
    QString question;                               // chosen question
    // Lets settled() skip waiting when the call was settled before it was awaited, since the
    // signal is not emitted again.
    bool isSettled = false;
    std::optional<InstantAnswerResponse> answerReply;
    std::optional<FineTunedQuestionResponse> optionsReply;
    std::optional<APIError> failure;

    void reply(InstantAnswerResponse reply)
    {
        answerReply = std::move(reply);
        settle();
    }
    void reply(FineTunedQuestionResponse reply)
    {
        optionsReply = std::move(reply);
        settle();
    }
    void fail(APIError error)
    {
        failure = std::move(error);
        settle();
    }

Q_SIGNALS:
    void settled();

private:
    // The caller resumes from the event loop: run it now, so the reply has arrived on return.
    void settle()
    {
        isSettled = true;
        Q_EMIT settled();
        QCoreApplication::processEvents();
    }
};

// The in-meeting assistant's backend as the test drives it: every call waits until the test
// answers or fails it.
class FakeInstantAnswerAPI final : public InstantAnswerAPI
{
public:
    using Kind = PendingAnswerCall::Kind;

    QCoro::Task<InstantAnswerResponse> getAnswer(InstantAnswerRequestBody body) override
    {
        // The call is recorded before the first suspension, so the test can see it as soon as the
        // model starts the request.
        std::shared_ptr<PendingAnswerCall> call = add(Kind::answer);
        call->body = std::move(body);
        co_await settled(call);
        co_return *call->answerReply;
    }
    QCoro::Task<FineTunedQuestionResponse> getQuestionOptions(QUuid requestId, QList<TranscriptItem> transcript) override
    {
        std::shared_ptr<PendingAnswerCall> call = add(Kind::options);
        call->requestId = requestId;
        call->items = std::move(transcript);
        co_await settled(call);
        co_return *call->optionsReply;
    }
    QCoro::Task<InstantAnswerResponse> getAnswerForFineTunedQuestion(QString question) override
    {
        std::shared_ptr<PendingAnswerCall> call = add(Kind::chosenQuestion);
        call->question = std::move(question);
        co_await settled(call);
        co_return *call->answerReply;
    }

    // Keeps the order in which the calls were made, so constLast is the most recent call of that
    // kind.
    QList<std::shared_ptr<PendingAnswerCall>> callsOf(Kind kind) const
    {
        QList<std::shared_ptr<PendingAnswerCall>> found;
        for (const auto &call : calls) {
            if (call->kind == kind)
                found.append(call);
        }
        return found;
    }
    // Returns null when no call of that kind has been made yet.
    std::shared_ptr<PendingAnswerCall> last(Kind kind) const
    {
        const auto found = callsOf(kind);
        return found.isEmpty() ? nullptr : found.constLast();
    }

    QList<std::shared_ptr<PendingAnswerCall>> calls;

private:
    std::shared_ptr<PendingAnswerCall> add(Kind kind)
    {
        auto call = std::make_shared<PendingAnswerCall>();
        call->kind = kind;
        calls.append(call);
        return call;
    }
    // Takes the shared_ptr by value, so the awaited call stays alive for the whole suspension.
    static QCoro::Task<void> settled(std::shared_ptr<PendingAnswerCall> call)
    {
        if (!call->isSettled)
            co_await qCoro(call.get(), &PendingAnswerCall::settled);
        // Throwing here means the API method never reaches its co_return, and the awaiting model
        // receives the error.
        if (call->failure)
            throw *call->failure;
    }
};

// A finished line of live transcript.
inline TranscriptSegment liveLine(const QString &text, const QString &speaker = QStringLiteral("Others"))
{
    TranscriptSegment line;
    // Each line gets a fresh id and the current UTC time; the tests compare only text and speaker.
    line.id = QUuid::createUuid();
    line.speaker = speaker;
    line.text = text;
    line.timestamp = QDateTime::currentDateTimeUtc();
    return line;
}

inline InstantAnswerResponse answerReply(const QString &text, std::optional<QString> question = std::nullopt)
{
    // Names no question by default, like an answer that leaves the question to the options reply.
    return InstantAnswerResponse{text, std::move(question)};
}

inline FineTunedQuestionResponse optionsReply(const QString &question, QStringList others)
{
    return FineTunedQuestionResponse{question, std::move(others)};
}
