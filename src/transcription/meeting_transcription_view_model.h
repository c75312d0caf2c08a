#pragma once

#include "transcription/live_transcription.h"
#include "transcription/transcript_segment.h"
#include "transcription/transcription_session_coordinator.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class Clock;
class LiveTranscriptSink;

// The observable face of one transcription chain, on the GUI thread: starts and stops its
// session, shows its connection state as text, keeps the segment being spoken and the finished
// segments, publishes a failed start or a lost connection as an error text, and hands the whole
// transcript to its meeting's live session after every finished segment, telling it too while audio
// kept through an outage may still bring turns.
class MeetingTranscriptionViewModel : public LiveTranscription
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kTranscriptPrintInterval{5};

    // Owns the coordinator. sink: the live session of its meeting, which its lines go to; may be none.
    MeetingTranscriptionViewModel(std::unique_ptr<TranscriptionSessionCoordinator> coordinator,
                                  std::shared_ptr<LiveTranscriptSink> sink, std::shared_ptr<const Clock> clock,
                                  QObject *parent = nullptr);
    ~MeetingTranscriptionViewModel() override;

    bool isRecording() const { return m_isRecording; }
    const QList<TranscriptSegment> &transcript() const override { return m_transcript; }
    const std::optional<TranscriptSegment> &currentSegment() const override { return m_currentSegment; }
    const QString &connectionStatus() const override { return m_connectionStatus; }
    const std::optional<QString> &errorMessage() const override { return m_errorMessage; }
    const QString &instanceId() const { return m_instanceId; }
    TranscriptionSessionCoordinator *coordinator() const { return m_coordinator.get(); }

    // Never fails: a failure shows in errorMessage.
    QCoro::Task<void> startTranscription() override;
    QCoro::Task<void> stopTranscription(std::chrono::milliseconds keptAudioWait = kKeptAudioWait) override;
    void shortenStop(std::chrono::milliseconds wait) override;
    void keepOnDiskNow(bool unrecognisedToo) override;

    // "Disconnected", "Connecting", "Connected".
    static QString statusText(TranscriptionConnectionState state);
    // The view models alive now (their instance identifiers).
    static int livingInstanceCount();

Q_SIGNALS:
    void isRecordingChanged(bool isRecording);

private:
    void handleFinalSegment(const TranscriptSegment &segment);
    void printTranscriptIfNeeded();
    void setRecording(bool isRecording);
    void setErrorMessage(std::optional<QString> message);

    std::unique_ptr<TranscriptionSessionCoordinator> m_coordinator;
    std::shared_ptr<LiveTranscriptSink> m_sink;
    std::shared_ptr<const Clock> m_clock;
    bool m_isRecording = false;
    QList<TranscriptSegment> m_transcript;
    std::optional<TranscriptSegment> m_currentSegment;
    QString m_connectionStatus;
    std::optional<QString> m_errorMessage;
    QString m_instanceId;
    std::optional<QDateTime> m_lastTranscriptPrintTime;
    QDateTime m_stopBound; // set by a quit: the latest a stop may wait for kept audio
};
