#pragma once

#include "platform/audio/audio_block.h"

#include <functional>
#include <optional>

// What a capture records: the system audio and one microphone.
struct AudioCaptureRequest
{
    QByteArray microphoneName; // empty: the server's default source
    // Ask the server to convert both streams to this format instead of delivering the devices'
    // own rates and channel counts (used to compare the server's conversion with ours).
    std::optional<AudioBlockFormat> deliveredFormat;
};

// The sound server, seen from the capture: its recording devices, and two record streams
// (system audio and microphone) that deliver blocks as they arrive.
//
// Threads: the calls block until the server has answered (bounded by a time-out) and must not
// be made on the GUI thread; they are not made concurrently. The handlers are called on the
// backend's own thread, one block at a time, in arrival order per stream, and must return
// quickly. After stop() returns no handler is called any more.
class AudioCaptureBackend
{
public:
    using BlockHandler = std::function<void(AudioBlock block)>;
    // A stream the server ended or that failed while capturing, with the reason.
    using EndHandler = std::function<void(AudioStreamKind stream, QString reason)>;

    virtual ~AudioCaptureBackend() = default;

    // Throws AudioCaptureError when the server cannot be reached.
    virtual AudioServerSnapshot queryServer() = 0;

    // Starts both streams; returns once both record. Throws AudioCaptureError (nothing is left
    // running then). Calling start while started first stops the running capture.
    virtual void start(const AudioCaptureRequest &request, BlockHandler onBlock, EndHandler onEnd) = 0;

    // Stops both streams; does nothing when not started. Throws AudioCaptureError when the server
    // refuses (the streams are released all the same).
    virtual void stop() = 0;
};
