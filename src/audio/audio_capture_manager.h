#pragma once

#include "audio/audio_chunk.h"
#include "audio/audio_source.h"
#include "audio/resampler.h"
#include "platform/audio/audio_block.h"
#include "platform/audio/audio_capture_error.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QThread>

#include <memory>
#include <optional>

class AudioCaptureBackend;
class AudioProcessingWorker;
class Clock;

// Records the meeting's sound: the system audio (what the desktop plays, i.e. the other
// participants) and the user's microphone, and turns both into 16 kHz mono 16-bit chunks of
// 50 ms (150 ms in the WebRTC microphone mode). One manager per transcription chain.
//
// Threads. The manager lives on the thread that made it (the GUI thread) and its operations are
// called there. All processing of captured audio runs on the manager's own "audio.processing"
// thread, one step at a time. audioDataReady is emitted on that thread, in capture order:
// connect with Qt::AutoConnection/QueuedConnection from an object on another thread (the chunks
// then arrive there in the same order), or with Qt::DirectConnection to a thread-safe handler
// that returns at once. webRTCMicModeChanged and errorOccurred are emitted on the manager's
// thread.
class AudioCaptureManager : public QObject
{
    Q_OBJECT

public:
    using AudioSource = ::AudioSource;

    // The sound server of this desktop, the system clock, libsoxr.
    explicit AudioCaptureManager(QObject *parent = nullptr);
    AudioCaptureManager(std::shared_ptr<AudioCaptureBackend> backend, std::shared_ptr<const Clock> clock,
                        ResamplerFactory resamplers, QObject *parent = nullptr);
    // Stops the streams of a capture still running.
    ~AudioCaptureManager() override;

    // Chooses the microphone and starts both streams. Does nothing while capturing or starting.
    // Throws AudioCaptureError (after printing "🔴 startCapture error: ...") when the sound
    // server cannot be reached or a stream does not start; the manager stays idle then.
    QCoro::Task<void> startCapture();
    // Stops both streams, sends on what the processing still holds of the audio delivered before
    // (the last chunk filled up with silence) and empties it; does nothing while idle. A refusal
    // of the server is printed ("🔴 stopCapture error: ...") and leaves the capture running.
    QCoro::Task<void> stopCapture();

    bool isCapturing() const { return m_isCapturing; }

    // Headphones and headsets first, then USB, external and built-in microphones (by their
    // descriptions, in the server's order), then the server's default input, then the first one.
    static std::optional<AudioInputDevice> selectMicrophoneDevice(const AudioServerSnapshot &server);

Q_SIGNALS:
    // One chunk: 16-bit little-endian mono PCM at 16 kHz, with the source it is attributed to and
    // when its last sample was captured, by the capture's own clock.
    void audioDataReady(const AudioChunk &chunk);
    // The WebRTC microphone mode switched on (true); at most once per capture.
    void webRTCMicModeChanged(bool on);
    // The sound server ended a stream while capturing; the capture has stopped.
    void errorOccurred(const AudioCaptureError &error);

private:
    void handleStreamEnd(int generation, AudioStreamKind stream, const QString &reason);

    std::shared_ptr<AudioCaptureBackend> m_backend;
    std::shared_ptr<const Clock> m_clock;
    QThread m_thread;
    std::unique_ptr<AudioProcessingWorker> m_worker;
    int m_generation = 0; // one per start, so blocks of an earlier capture are never processed
    bool m_isCapturing = false;
    bool m_isStarting = false;
};

