#pragma once

#include "platform/thread/thread_owned.h"
#include "platform/audio/audio_capture_error.h"
#include "transcription/assembly_ai_service.h"
#include "transcription/reconnect_backoff.h"
#include "transcription/transcript_segment.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <memory>
#include <optional>

class AudioCaptureCoordinating;
class Delay;

enum class TranscriptionConnectionState { disconnected, connecting, connected };

// Runs one transcription session: opens the streaming connection, waits until the service has
// begun a session, only then starts the capture, routes every chunk to the streaming service in
// capture order, turns the service's segments into a current partial segment and a stream of
// finished segments, and stops capture and streaming together.
//
// Lives on the GUI thread; its signals are emitted there. The streaming service, its client and
// their WebSocket run on a network thread of their own that this coordinator owns: chunks go
// there straight from the capture's thread (queued, in order) and never wait for the GUI thread.
//
// A connection lost during a session, a capture that the sound server ended, a capture that does
// not start and a session that does not begin at the start show as `disconnected`, each also
// reported on errorOccurred (a capture that does not start fails the start instead). A session
// that does not begin at the start (the service down or refusing, or no "Begin" within the connect
// time-out) is an outage like any other: the capture starts all the same and the service keeps its
// audio until a stream it reopens has begun. While the session runs, the service reopens a lost
// stream by itself (keeping the audio meanwhile), and an ended capture is started again after a
// back-off until it records; the state shows `connected` again once both are back.
class TranscriptionSessionCoordinator : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds kDefaultConnectTimeout{20};
    static constexpr ReconnectBackoff::Schedule kDefaultCaptureRestart{std::chrono::seconds(1), std::chrono::seconds(5)};

    // Moves the service (with its client and WebSocket) onto a new network thread. connectTimeout:
    // how long startSession waits for the session to begin (shortened by tests); captureRestart:
    // the waits before the attempts to start an ended capture again.
    TranscriptionSessionCoordinator(std::unique_ptr<AudioCaptureCoordinating> captureCoordinator,
                                    std::unique_ptr<AssemblyAIService> service, std::shared_ptr<Delay> delay,
                                    std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout,
                                    ReconnectBackoff::Schedule captureRestart = kDefaultCaptureRestart,
                                    QObject *parent = nullptr);
    // Closes a connection still open; the capture stops with its coordinator.
    ~TranscriptionSessionCoordinator() override;

    TranscriptionConnectionState connectionState() const { return m_connectionState; }
    const std::optional<TranscriptSegment> &currentSegment() const { return m_currentSegment; }
    bool isSessionActive() const { return m_isSessionActive; }

    // Returns at once while a session is active or starting. Waits for the connection's attempt
    // (at most the connect time-out, less when it fails), then starts the capture, with or without
    // a session: without one the attempt is closed, the stream reopened after the service's
    // back-off, and "Failed to connect to transcription service." goes out on errorOccurred. Throws
    // the capture's error when it does not start; the connection is closed then.
    QCoro::Task<void> startSession();
    // Stops the capture, sends the audio kept through an outage for at most keptAudioWait, then
    // ends the streaming conversation (the turns still open arrive and are published); does
    // nothing without an active session.
    QCoro::Task<void> stopSession(std::chrono::milliseconds keptAudioWait);
    // A quit's bound: the stop, under way or still to come, sends kept audio and awaits the last
    // turns for at most `wait` from now (the streaming service's shortenStop, on its thread).
    void shortenStop(std::chrono::milliseconds wait);
    // The streaming service's keepOnDiskNow, done on its thread; returns once it is done, or after
    // `bound` (false then: the network thread did not get to it in time).
    bool keepOnDiskNow(bool unrecognisedToo, std::chrono::milliseconds bound);

Q_SIGNALS:
    void connectionStateChanged(TranscriptionConnectionState state);
    void currentSegmentChanged(const std::optional<TranscriptSegment> &segment);
    void finalSegmentPublished(const TranscriptSegment &segment);
    void errorOccurred(const QString &description);
    // The streaming service has begun a session.
    void serviceBecameReady();
    // The connection attempt of a start has ended: the session began or the connection failed.
    void startAttemptEnded();
    void hasKeptAudioChanged(bool hasKeptAudio);
    // Kept audio was dropped (bytes of 16 kHz audio).
    void audioDropped(qsizetype bytes);

private:
    void handleServiceConnected(bool isConnected);
    void handleServiceConnectionEnded();
    void handleCaptureEnded(const AudioCaptureError &error);
    QCoro::Task<void> restartCapture();
    void handleSegment(const TranscriptSegment &segment);
    void showActiveState();
    void setConnectionState(TranscriptionConnectionState state);
    QCoro::Task<void> closeStream(std::chrono::milliseconds keptAudioWait);

    std::unique_ptr<AudioCaptureCoordinating> m_captureCoordinator;
    ThreadOwned<AssemblyAIService> m_service;
    std::shared_ptr<Delay> m_delay;
    std::chrono::milliseconds m_connectTimeout;
    ReconnectBackoff::Schedule m_captureRestart;
    TranscriptionConnectionState m_connectionState = TranscriptionConnectionState::disconnected;
    std::optional<TranscriptSegment> m_currentSegment;
    bool m_isSessionActive = false;
    bool m_isStarting = false;
    bool m_isServiceConnected = false;
    bool m_isCapturing = false;        // the capture of the active session records
    bool m_isRestartingCapture = false;
};
