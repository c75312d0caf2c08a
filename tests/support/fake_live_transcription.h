/*
 * Stands in for a live transcription whose state the test sets and whose calls it counts and
 * records in public fields. startTranscription and stopTranscription finish at once unless
 * holdStart or holdStop is set; then they suspend until releaseStart or releaseStop emits the
 * matching signal. setTranscript and setConnection replace the state and emit every related change
 * signal together.
 */
#pragma once

#include "transcription/live_transcription.h"

#include <QCoro/QCoroSignal>
#include <QObject>

// A meeting's transcription as the test scripts it: its transcript and connection as set, and
// starts and stops that return at once or wait for the test.
class FakeLiveTranscription final : public LiveTranscription
{
    Q_OBJECT

public:
    // Tells the test whether the object was destroyed while a stop was still suspended, since
    // m_isStopping stays true until a held stop resumes.
    ~FakeLiveTranscription() override { Q_EMIT destroyedWhileStopping(m_isStopping); }

    const QList<TranscriptSegment> &transcript() const override { return m_transcript; }
    const std::optional<TranscriptSegment> &currentSegment() const override { return m_currentSegment; }
    const QString &connectionStatus() const override { return m_connectionStatus; }
    const std::optional<QString> &errorMessage() const override { return m_errorMessage; }

    QCoro::Task<void> startTranscription() override
    {
        ++starts;
        // The count goes up before holding, so a test sees the start as soon as it is asked.
        if (holdStart)
            co_await qCoro(this, &FakeLiveTranscription::startReleased);
    }
    void keepOnDiskNow(bool unrecognisedToo, std::chrono::milliseconds) override { keptOnDisk.append(unrecognisedToo); }
    void shortenStop(std::chrono::milliseconds wait) override { stopsShortened.append(wait); }
    QCoro::Task<void> stopTranscription(std::chrono::milliseconds keptAudioWait = kKeptAudioWait) override
    {
        lastKeptAudioWait = keptAudioWait;
        ++stops;
        // Records whether holdStart was still set when this stop began, that is, a held start had
        // not been released yet.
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
        // Cleared before emitting, so a later start no longer holds and later stops read
        // stoppedBeforeStartEnded as false.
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
    // -1 means stopTranscription has not been called yet.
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
