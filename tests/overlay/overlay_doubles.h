#pragma once

#include "api/api_error.h"
#include "overlay/instant_answer_api.h"
#include "transcription/live_transcription.h"

#include <QCoro/QCoroSignal>
#include <QCoreApplication>
#include <QObject>

#include <memory>
#include <optional>

// A meeting's transcription as the test scripts it: its transcript and connection as set, and
// starts and stops that return at once or wait for the test.
class FakeLiveTranscription final : public LiveTranscription
{
    Q_OBJECT

public:
    ~FakeLiveTranscription() override { Q_EMIT destroyedWhileStopping(m_isStopping); }

    const QList<TranscriptSegment> &transcript() const override { return m_transcript; }
    const std::optional<TranscriptSegment> &currentSegment() const override { return m_currentSegment; }
    const QString &connectionStatus() const override { return m_connectionStatus; }
    const std::optional<QString> &errorMessage() const override { return m_errorMessage; }

    QCoro::Task<void> startTranscription() override
    {
        ++starts;
        if (holdStart)
            co_await qCoro(this, &FakeLiveTranscription::startReleased);
    }
    void keepOnDiskNow(bool unrecognisedToo) override { keptOnDisk.append(unrecognisedToo); }
    void shortenStop(std::chrono::milliseconds wait) override { stopsShortened.append(wait); }
    QCoro::Task<void> stopTranscription(std::chrono::milliseconds keptAudioWait = kKeptAudioWait) override
    {
        lastKeptAudioWait = keptAudioWait;
        ++stops;
        stoppedBeforeStartEnded = holdStart;
        m_isStopping = true;
        if (holdStop)
            co_await qCoro(this, &FakeLiveTranscription::stopReleased);
        m_isStopping = false;
    }

    void setTranscript(QList<TranscriptSegment> transcript, std::optional<TranscriptSegment> current = std::nullopt)
    {
        m_transcript = std::move(transcript);
        m_currentSegment = std::move(current);
        Q_EMIT transcriptChanged();
        Q_EMIT currentSegmentChanged();
    }
    void setConnection(const QString &status, std::optional<QString> error)
    {
        m_connectionStatus = status;
        m_errorMessage = std::move(error);
        Q_EMIT connectionStatusChanged(status);
        Q_EMIT errorMessageChanged();
    }
    void releaseStart()
    {
        holdStart = false;
        Q_EMIT startReleased();
    }
    using LiveTranscription::addDroppedAudio;
    using LiveTranscription::setFinishing;
    using LiveTranscription::setHasKeptAudio;

    void releaseStop()
    {
        holdStop = false;
        Q_EMIT stopReleased();
    }

    int starts = 0;
    int stops = 0;
    std::chrono::milliseconds lastKeptAudioWait{-1};
    QList<bool> keptOnDisk; // each keepOnDiskNow's unrecognisedToo
    QList<std::chrono::milliseconds> stopsShortened; // each shortenStop's wait
    bool holdStart = false;
    bool holdStop = false;
    bool stoppedBeforeStartEnded = false;

Q_SIGNALS:
    void startReleased();
    void stopReleased();
    void destroyedWhileStopping(bool stopping);

private:
    QList<TranscriptSegment> m_transcript;
    std::optional<TranscriptSegment> m_currentSegment;
    QString m_connectionStatus = QStringLiteral("Connecting");
    std::optional<QString> m_errorMessage;
    bool m_isStopping = false;
};

// One request to the fake instant-answer backend, answered when the test says.
class PendingAnswerCall final : public QObject
{
    Q_OBJECT

public:
    enum class Kind { answer, options, chosenQuestion };

    Kind kind;
    std::optional<InstantAnswerRequestBody> body;   // answer
    QUuid requestId;                                // options
    QList<TranscriptItem> items;                    // options
    QString question;                               // chosen question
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

    QList<std::shared_ptr<PendingAnswerCall>> callsOf(Kind kind) const
    {
        QList<std::shared_ptr<PendingAnswerCall>> found;
        for (const auto &call : calls) {
            if (call->kind == kind)
                found.append(call);
        }
        return found;
    }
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
    static QCoro::Task<void> settled(std::shared_ptr<PendingAnswerCall> call)
    {
        if (!call->isSettled)
            co_await qCoro(call.get(), &PendingAnswerCall::settled);
        if (call->failure)
            throw *call->failure;
    }
};

// A finished line of live transcript.
inline TranscriptSegment liveLine(const QString &text, const QString &speaker = QStringLiteral("Others"))
{
    TranscriptSegment line;
    line.id = QUuid::createUuid();
    line.speaker = speaker;
    line.text = text;
    line.timestamp = QDateTime::currentDateTimeUtc();
    return line;
}

inline InstantAnswerResponse answerReply(const QString &text, std::optional<QString> question = std::nullopt)
{
    return InstantAnswerResponse{text, std::move(question)};
}

inline FineTunedQuestionResponse optionsReply(const QString &question, QStringList others)
{
    return FineTunedQuestionResponse{question, std::move(others)};
}
