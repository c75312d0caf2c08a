#pragma once

#include "audio/audio_chunk.h"
#include "platform/audio/audio_capture_error.h"

#include <QCoro/QCoroTask>
#include <QObject>

// The capture as the transcription session uses it.
//
// Threads: audioChunkReady is emitted on the capture's "audio.processing" thread, one chunk after
// the other in capture order; connect to it with Qt::AutoConnection or Qt::QueuedConnection from
// an object on another thread (the chunks then arrive on that thread in the same order), or with
// Qt::DirectConnection only to a thread-safe handler that returns at once.
// webRTCMicModeChanged and errorOccurred are emitted on the thread the coordinator lives on.
class AudioCaptureCoordinating : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts capturing; throws AudioCaptureError when the capture cannot start.
    virtual QCoro::Task<void> startCapture() = 0;
    // Stops capturing; chunks cut after it began are dropped.
    virtual QCoro::Task<void> stopCapture() = 0;

Q_SIGNALS:
    void audioChunkReady(const AudioChunk &chunk);
    void webRTCMicModeChanged(bool on);
    // The capture stopped by itself (the sound server ended a stream).
    void errorOccurred(const AudioCaptureError &error);
};
