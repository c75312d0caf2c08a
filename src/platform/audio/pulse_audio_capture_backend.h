#pragma once

#include "platform/audio/audio_capture_backend.h"

#include <array>
#include <chrono>
#include <memory>

class PulseConnection;
struct pa_stream;

// The capture on libpulse: the system audio is recorded from the default sink's monitor
// ("@DEFAULT_MONITOR@"), the microphone from the chosen source or the default one. Each stream
// keeps its device's rate and channel count (16-bit, 32-bit integer or float samples; other
// sample formats are delivered as float) and asks for fragments of about 20 ms, since the
// server's default would hold audio back for seconds. Works with PulseAudio and with
// PipeWire's pulse server. libpulse is loaded by the first query or capture (PulseLibrary); when
// it is missing, they throw AudioCaptureError and the rest of the app runs on.
class PulseAudioCaptureBackend final : public AudioCaptureBackend
{
public:
    // `library`: libpulse's file name or path.
    explicit PulseAudioCaptureBackend(std::chrono::milliseconds timeout = std::chrono::seconds(5),
                                      std::chrono::milliseconds fragment = std::chrono::milliseconds(20),
                                      QByteArray library = "libpulse.so.0");
    ~PulseAudioCaptureBackend() override;

    AudioServerSnapshot queryServer() override;
    void start(const AudioCaptureRequest &request, BlockHandler onBlock, EndHandler onEnd) override;
    void stop() override;

private:
    struct Stream
    {
        PulseAudioCaptureBackend *owner = nullptr;
        AudioStreamKind kind = AudioStreamKind::systemAudio;
        pa_stream *stream = nullptr;
        AudioBlockFormat format;
        bool ended = false;
    };

    void openStream(Stream &stream, const QByteArray &device, const std::optional<AudioBlockFormat> &deliveredFormat);
    AudioBlockFormat deviceFormat(const QByteArray &device);
    void releaseStreams();
    static void streamReadable(pa_stream *stream, size_t bytes, void *self);
    static void streamStateChanged(pa_stream *stream, void *self);

    QByteArray m_library;
    std::chrono::milliseconds m_timeout;
    std::chrono::milliseconds m_fragment;
    std::unique_ptr<PulseConnection> m_connection;
    std::array<Stream, 2> m_streams;
    BlockHandler m_onBlock;
    EndHandler m_onEnd;
    bool m_recording = false; // both streams record; an end from now on is reported
};
