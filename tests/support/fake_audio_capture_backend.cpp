/*
 * Scripts a sound server for tests. Setters choose the snapshot and the failures, and start
 * registers a pair of handlers under a client id; deliver and endStream push blocks or stream ends
 * to every registered pair. The server's own start and stop use id 0, while each Client from
 * clientOf forwards to the same shared server under an id of its own, so several captures run side
 * by side. One mutex guards all state. Static helpers build tone, silence or WAV blocks in any
 * format.
 */
#include "support/fake_audio_capture_backend.h"

#include "platform/audio/audio_capture_error.h"

#include <QFile>

#include <algorithm>
#include <cstring>
#include <QtEndian>

#include <cmath>
#include <numbers>

AudioServerSnapshot FakeAudioCaptureBackend::queryServer()
{
    std::lock_guard lock(m_mutex);
    if (!m_serverFailure.isEmpty())
        throw AudioCaptureError(m_serverFailure);
    return m_snapshot;
}

// One capture's connection: starts and stops only its own recording.
class FakeAudioCaptureBackend::Client final : public AudioCaptureBackend
{
public:
    Client(std::shared_ptr<FakeAudioCaptureBackend> server, int id)
        : m_server(std::move(server))
        , m_id(id)
    {
    }
    ~Client() override
    {
        try {
            // Stopping on destruction removes this client's handlers so nothing is delivered to a
            // capture that is gone; a stop failure is swallowed because a destructor must not
            // throw.
            m_server->stopFor(m_id);
        } catch (const AudioCaptureError &) {
            // the server's refusal is the capture's concern only while it runs
        }
    }

    AudioServerSnapshot queryServer() override { return m_server->queryServer(); }
    void start(const AudioCaptureRequest &request, BlockHandler onBlock, EndHandler onEnd) override
    {
        m_server->startFor(m_id, request, std::move(onBlock), std::move(onEnd));
    }
    void stop() override { m_server->stopFor(m_id); }

private:
    const std::shared_ptr<FakeAudioCaptureBackend> m_server;
    const int m_id;
};

std::shared_ptr<AudioCaptureBackend> FakeAudioCaptureBackend::clientOf(std::shared_ptr<FakeAudioCaptureBackend> server)
{
    int id = 0;
    {
        std::lock_guard lock(server->m_mutex);
        // Pre-increment starts ids at 1, leaving 0 to the server's own start and stop.
        id = ++server->m_clients;
    }
    return std::make_shared<Client>(std::move(server), id);
}

void FakeAudioCaptureBackend::start(const AudioCaptureRequest &request, BlockHandler onBlock, EndHandler onEnd)
{
    startFor(0, request, std::move(onBlock), std::move(onEnd));
}

void FakeAudioCaptureBackend::stop()
{
    stopFor(0);
}

void FakeAudioCaptureBackend::startFor(int client, const AudioCaptureRequest &request, BlockHandler onBlock,
                                       EndHandler onEnd)
{
    std::lock_guard lock(m_mutex);
    // Any earlier registration for this client is dropped first, so a failing restart leaves the
    // client stopped and a successful one replaces its handlers.
    m_captures.remove(client);
    if (!m_serverFailure.isEmpty())
        throw AudioCaptureError(m_serverFailure);
    if (!m_startFailure.isEmpty())
        throw AudioCaptureError(m_startFailure);
    m_request = request;
    m_captures.insert(client, {std::move(onBlock), std::move(onEnd)});
    ++m_startCount;
}

void FakeAudioCaptureBackend::stopFor(int client)
{
    std::lock_guard lock(m_mutex);
    // The capture is removed before the stop failure is thrown, so a failed stop still stops it;
    // stopping a client that was not started never throws.
    const bool wasStarted = m_captures.remove(client) > 0;
    if (wasStarted && !m_stopFailure.isEmpty())
        throw AudioCaptureError(m_stopFailure);
}

void FakeAudioCaptureBackend::setSnapshot(AudioServerSnapshot snapshot)
{
    std::lock_guard lock(m_mutex);
    m_snapshot = std::move(snapshot);
}

void FakeAudioCaptureBackend::setServerFailure(QString description)
{
    std::lock_guard lock(m_mutex);
    m_serverFailure = std::move(description);
}

void FakeAudioCaptureBackend::setStartFailure(QString description)
{
    std::lock_guard lock(m_mutex);
    m_startFailure = std::move(description);
}

void FakeAudioCaptureBackend::setStopFailure(QString description)
{
    std::lock_guard lock(m_mutex);
    m_stopFailure = std::move(description);
}

bool FakeAudioCaptureBackend::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return !m_captures.isEmpty();
}

int FakeAudioCaptureBackend::startCount() const
{
    std::lock_guard lock(m_mutex);
    return m_startCount;
}

AudioCaptureRequest FakeAudioCaptureBackend::lastRequest() const
{
    std::lock_guard lock(m_mutex);
    return m_request;
}

bool FakeAudioCaptureBackend::deliver(AudioBlock block)
{
    std::lock_guard lock(m_mutex);
    bool delivered = false;
    // Handlers run with m_mutex held, so a handler must not call back into this backend's locked
    // methods.
    for (const Capture &capture : std::as_const(m_captures)) {
        if (capture.onBlock) {
            capture.onBlock(block);
            delivered = true;
        }
    }
    return delivered;
}

bool FakeAudioCaptureBackend::endStream(AudioStreamKind stream, const QString &reason)
{
    std::lock_guard lock(m_mutex);
    bool ended = false;
    for (const Capture &capture : std::as_const(m_captures)) {
        if (capture.onEnd) {
            capture.onEnd(stream, reason);
            ended = true;
        }
    }
    return ended;
}

namespace {

// Writes one sample value (-1..1) at `index` of the block's data, in its layout.
void writeSample(AudioBlock &block, qsizetype frames, qsizetype frame, int channel, double value)
{
    const AudioBlockFormat &format = block.format;
    // Interleaved data is stored frame by frame and planar data channel by channel. For stereo at
    // frame 3, channel 1 is sample 3*2+1 = 7 when interleaved, or 1*100+3 = 103 when planar in a
    // 100-frame block.
    const qsizetype index = format.interleaved ? frame * format.channelCount + channel : channel * frames + frame;
    char *at = block.data.data() + index * format.bytesPerSample();
    switch (format.sampleType) {
    case AudioSampleType::float32: {
        const float sample = float(value);
        std::memcpy(at, &sample, sizeof sample);
        break;
    }
    case AudioSampleType::int16: {
        // Scaled by 32767 and clamped: 0.5 gives lround(16383.5) = 16384 and 1.0 gives 32767,
        // while values beyond ±1 saturate instead of wrapping.
        const qint16 sample = qint16(std::clamp(std::lround(value * 32767.0), -32768L, 32767L));
        std::memcpy(at, &sample, sizeof sample);
        break;
    }
    case AudioSampleType::int32: {
        // Rounding happens in 64 bits before the clamp, so 1.0 maps to 2147483647 without
        // overflowing qint32.
        const qint32 sample = qint32(std::clamp<double>(std::llround(value * 2147483647.0), -2147483648.0, 2147483647.0));
        std::memcpy(at, &sample, sizeof sample);
        break;
    }
    }
}

AudioBlock emptyBlock(AudioStreamKind stream, AudioBlockFormat format, qsizetype frames)
{
    AudioBlock block;
    block.stream = stream;
    block.format = format;
    block.data = QByteArray(frames * format.bytesPerFrame(), '\0');
    block.arrival = std::chrono::steady_clock::now();
    return block;
}

} // namespace

AudioBlock FakeAudioCaptureBackend::tone(AudioStreamKind stream, AudioBlockFormat format, double frequency,
                                         double amplitude, qsizetype frames, qsizetype startFrame)
{
    AudioBlock block = emptyBlock(stream, format, frames);
    for (qsizetype frame = 0; frame < frames; ++frame) {
        // The phase comes from the absolute frame number, so calls joined through startFrame
        // continue one sine. At 48000 Hz and 440 Hz, frame 480 sits at 2π·4.4. Every channel gets
        // the same sample.
        const double phase = 2.0 * std::numbers::pi * frequency * double(startFrame + frame) / format.sampleRate;
        for (int channel = 0; channel < format.channelCount; ++channel)
            writeSample(block, frames, frame, channel, amplitude * std::sin(phase));
    }
    return block;
}

AudioBlock FakeAudioCaptureBackend::silence(AudioStreamKind stream, AudioBlockFormat format, qsizetype frames)
{
    return emptyBlock(stream, format, frames);
}

QList<AudioBlock> FakeAudioCaptureBackend::blocksFromWav(AudioStreamKind stream, const QString &path,
                                                         qsizetype blockFrames)
{
    QFile file(path);
    // A block size of 0 or less would never advance the cutting loop below, so it is refused up
    // front.
    if (blockFrames <= 0 || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.size() < 12 || !bytes.startsWith("RIFF") || bytes.mid(8, 4) != "WAVE")
        return {};
    AudioBlockFormat format;
    QByteArray samples;
    bool haveFormat = false;
    for (qsizetype at = 12; at + 8 <= bytes.size();) {
        const QByteArray id = bytes.mid(at, 4);
        const quint32 size = qFromLittleEndian<quint32>(bytes.constData() + at + 4);
        const qsizetype body = at + 8;
        // A chunk claiming more bytes than remain makes the whole file unreadable.
        if (size > quint32(bytes.size() - body))
            return {};
        if (id == "fmt " && size >= 16) {
            // Little-endian offsets inside the fmt body: format tag at 0, channels at 2, sample
            // rate at 4, bits per sample at 14.
            const quint16 tag = qFromLittleEndian<quint16>(bytes.constData() + body);
            const quint16 bits = qFromLittleEndian<quint16>(bytes.constData() + body + 14);
            format.channelCount = qFromLittleEndian<quint16>(bytes.constData() + body + 2);
            format.sampleRate = int(qFromLittleEndian<quint32>(bytes.constData() + body + 4));
            // Only tag 1 with 16 bits and tag 3 with 32 bits are accepted; anything else, such as
            // 24-bit PCM, rejects the file.
            if (tag == 1 && bits == 16)
                format.sampleType = AudioSampleType::int16;
            else if (tag == 3 && bits == 32)
                format.sampleType = AudioSampleType::float32;
            else
                return {};
            haveFormat = format.isUsable();
        } else if (id == "data") {
            // A later data chunk replaces an earlier one. The order of fmt and data does not
            // matter, because both are used only after the walk.
            samples = bytes.mid(body, size);
        }
        // A chunk body of odd size carries one pad byte, so a 5-byte chunk at 12 puts the next
        // chunk at 12+8+6 = 26.
        at = body + size + (size & 1);
    }
    if (!haveFormat || samples.isEmpty())
        return {};
    QList<AudioBlock> blocks;
    const qsizetype blockBytes = blockFrames * format.bytesPerFrame();
    for (qsizetype at = 0; at + format.bytesPerFrame() <= samples.size(); at += blockBytes) {
        AudioBlock block = emptyBlock(stream, format, 0);
        // Each slice holds at most blockBytes and is trimmed to whole frames. With bytesPerFrame()
        // at 4 and 100-frame blocks, 1002 bytes give slices of 400, 400 and 200, and the 2 stray
        // bytes are dropped.
        block.data = samples.mid(at, std::min(blockBytes, samples.size() - at - (samples.size() - at) % format.bytesPerFrame()));
        blocks.append(block);
    }
    return blocks;
}
