#pragma once

#include "api/api_error.h"
#include "platform/clock/signal_wait.h"
#include "session/meeting_overlay_control.h"
#include "session/meeting_tracking_api.h"
#include "session/meeting_transcription_control.h"
#include "transcription/transcript_segment.h"

#include <QCoro/QCoroSignal>
#include <QObject>
#include <QSet>
#include <QStringList>

#include <memory>
#include <optional>

// The backend's live meetings as the test decides: records every call, answers with the set
// outcome, and holds the calls of the kinds asked for until the test releases them.
class FakeMeetingTrackingAPI final : public QObject, public MeetingTrackingAPI
{
    Q_OBJECT

public:
    enum class Kind { create, update, process };
    struct Call
    {
        Kind kind;
        QString meetingId;                  // update and process
        QList<TranscriptSegment> transcript; // update
    };

    QCoro::Task<CreateMeetingResponse> createMeeting(LiveMeetingMetadata metadata) override
    {
        createdWith.append(metadata);
        co_await answer(Kind::create, {});
        co_return CreateMeetingResponse{nextMeetingId};
    }
    QCoro::Task<UpdateMeetingResponse> updateMeeting(QString meetingId, QList<TranscriptSegment> transcript,
                                                     QList<InstantAnswerLog>, std::optional<QDateTime> endedAt) override
    {
        updatesEndedAt.append(endedAt);
        co_await answer(Kind::update, meetingId, transcript);
        co_return UpdateMeetingResponse{QStringLiteral("updated")};
    }
    QCoro::Task<ProcessMeetingResponse> processMeeting(QString meetingId) override
    {
        co_await answer(Kind::process, meetingId);
        co_return ProcessMeetingResponse{QStringLiteral("processing")};
    }

    // What each update said of the meeting's end, in order.
    QList<std::optional<QDateTime>> updatesEndedAt;

    // Calls of these kinds wait for release(); the others answer at once.
    void hold(Kind kind) { m_held.insert(int(kind)); }
    void release()
    {
        m_held.clear();
        Q_EMIT released();
    }
    void failWith(Kind kind, std::optional<APIError> error) { m_failures[int(kind)] = std::move(error); }

    QList<Call> callsOf(Kind kind) const
    {
        QList<Call> found;
        for (const Call &call : calls) {
            if (call.kind == kind)
                found.append(call);
        }
        return found;
    }
    int inFlight() const { return m_inFlight; }

    QString nextMeetingId = QStringLiteral("live-1");
    QList<LiveMeetingMetadata> createdWith;
    QList<Call> calls;

Q_SIGNALS:
    void released();

private:
    QCoro::Task<void> answer(Kind kind, QString meetingId, QList<TranscriptSegment> transcript = {})
    {
        calls.append({kind, meetingId, transcript});
        if (m_held.contains(int(kind))) {
            ++m_inFlight;
            co_await qCoro(this, &FakeMeetingTrackingAPI::released);
            --m_inFlight;
        }
        if (const std::optional<APIError> failure = m_failures.value(int(kind)))
            throw *failure;
    }

    QSet<int> m_held;
    QHash<int, std::optional<APIError>> m_failures;
    int m_inFlight = 0;
};

// An overlay that only counts what it is asked to do.
class RecordingOverlay final : public MeetingOverlayControl
{
public:
    void showAssistant() override { ++assistantShown; }
    void showMeetingEndedPrompt() override { ++endedPrompts; }

    int assistantShown = 0;
    int endedPrompts = 0;
};

// The meeting's transcription chains, only counting what they are asked to do.
class RecordingTranscriptions final : public MeetingTranscriptionControl
{
public:
    void startIfNone(std::shared_ptr<MeetingSession> session) override
    {
        ++starts;
        sessions.append(std::move(session));
    }
    QCoro::Task<void> stopRunning(std::chrono::milliseconds keptAudioWait) override
    {
        ++stops;
        keptAudioWaits.append(keptAudioWait);
        const std::shared_ptr<WaitGate> held = stopsHeld;
        if (held && !held->result())
            co_await qCoro(held.get(), &WaitGate::opened);
    }
    void shortenStops(std::chrono::milliseconds keptAudioWait) override { stopsShortened.append(keptAudioWait); }

    int starts = 0;
    QList<std::shared_ptr<MeetingSession>> sessions; // each start's
    int stops = 0;
    QList<std::chrono::milliseconds> keptAudioWaits;
    QList<std::chrono::milliseconds> stopsShortened; // each shortenStops' wait
    // When set, a stop lasts until the gate opens (kept audio still going out).
    std::shared_ptr<WaitGate> stopsHeld;
};

// A finished line of transcript.
inline TranscriptSegment transcriptLine(const QString &text, const QDateTime &at, const QString &speaker = QStringLiteral("Others"))
{
    TranscriptSegment segment;
    segment.id = QUuid::createUuid();
    segment.speaker = speaker;
    segment.text = text;
    segment.timestamp = at;
    segment.isPartial = false;
    segment.endOfTurn = true;
    return segment;
}
