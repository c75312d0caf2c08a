#pragma once

#include "audio/audio_chunk.h"
#include "audio/audio_chunker.h"
#include "audio/audio_mixing.h"
#include "audio/capture_timeline.h"
#include "audio/resampler.h"
#include "platform/audio/audio_block.h"

#include <QDateTime>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class Clock;

// The one-shot timer of the processing: armed for a delay, fired through
// AudioCaptureProcessor::processCaptureTick by its owner.
class ProcessingTimer
{
public:
    virtual ~ProcessingTimer() = default;
    virtual void arm(std::chrono::milliseconds delay) = 0;
    virtual void cancel() = 0;
    virtual bool isPending() const = 0;
};

// Everything that happens to captured audio, on one thread: each block is checked (with the
// WebRTC microphone test), converted to 16 kHz mono by its source's own resampler and queued
// behind that source's earlier audio; a tick chooses the source, mixes the two sources where both
// have audio for the same stretch of time, and cuts chunks.
//
// Alignment by time: each source's queue starts at the moment up to which audio has been emitted.
// When both hold audio, the tick runs at once and emits the stretch both cover, mixed; the rest
// waits for the other source. When only one source has audio, the timer (50 ms, 150 ms in the
// WebRTC microphone mode) emits it alone; the other source's quiet audio of that stretch, when it
// comes late, is dropped (up to kMaxBehind of it), so that it neither shifts that source behind
// the other for good nor goes out later as a gap in the middle of the other source's speech. Its
// sound is never dropped: it goes out late. Nothing else captured is dropped or repeated.
//
// Each chunk carries when its last sample was captured, by the capture's own clock (CaptureTimeline,
// one for each source: how many samples it has given since the capture began), not when the
// machine got round to it: the audio of a stretch that went out is timed by the source whose sound
// it holds (when both or neither hold sound, by the earlier of the two: a source's clock can run
// late, never early).
class AudioCaptureProcessor
{
public:
    using ChunkHandler = std::function<void(const AudioChunk &chunk)>;

    static constexpr qsizetype kDefaultChunkSize = 1'600;
    static constexpr qsizetype kWebRTCChunkSize = 4'800;
    static constexpr std::chrono::milliseconds kDefaultMaxWaitTime{50};
    static constexpr std::chrono::milliseconds kWebRTCMaxWaitTime{150};
    static constexpr std::chrono::milliseconds kConversionFailLogInterval{2'000};
    // The most of a source's late quiet audio that is dropped: beyond it a source is not late but
    // was away (a stream that stopped, a microphone that came later).
    static constexpr std::chrono::milliseconds kMaxBehind{1'000};

    AudioCaptureProcessor(const Clock &clock, ProcessingTimer &timer, ResamplerFactory resamplers);
    ~AudioCaptureProcessor();

    // Called on this thread with every chunk (onAudioDataReady).
    void setChunkHandler(ChunkHandler handler) { m_onAudioDataReady = std::move(handler); }
    // Called once per capture when the WebRTC microphone mode switches on.
    void setWebRTCMicModeHandler(std::function<void()> handler) { m_onWebRTCMicMode = std::move(handler); }

    // Empties every queue, the accumulator, the history and the resamplers; the mode goes off.
    void reset();

    // A block from the sound server (handleSampleBuffer).
    void handleSampleBuffer(const AudioBlock &block);
    // The capture stops: everything still held goes out now, what both sources cover mixed, the
    // rest of either alone, and the last chunk filled up with silence.
    void flush();
    // The tick; the timer's owner calls it when the timer fires.
    void processCaptureTick();

    bool webRTCMicDetected() const { return m_webRTCMicDetected; }
    const QList<AudioSource> &recentActiveSources() const { return m_history.recentActiveSources(); }
    qsizetype accumulatedBytes() const { return m_chunker.pendingBytes(); }
    // Converted samples of a source that wait for the next tick.
    qsizetype queuedSamples(AudioStreamKind stream) const;

private:
    struct Stretch
    {
        qsizetype samples = 0;
        bool active = false;
    };
    // One source's resampler and its converted audio not yet emitted.
    struct Lane
    {
        std::unique_ptr<Resampler> resampler;
        int inputRate = 0;
        std::vector<qint16> samples;
        std::deque<Stretch> stretches; // the blocks the samples came from, with their activity
        qsizetype behind = 0;          // samples of a stretch that already went out with the other source alone
        qint64 received = 0;           // converted samples since the capture began, dropped ones too
        CaptureTimeline timeline;

        // When the sample `count` after the first one waiting was captured.
        QDateTime timeAfter(qsizetype count) const
        {
            return timeline.timeOf(received - qint64(samples.size()) + count);
        }
    };

    bool convertSampleBuffer(const AudioBlock &block, const char *label);
    void appendToLane(Lane &lane, const AudioBlock &block, bool active);
    void scheduleProcessingTimer();
    bool isActiveWithin(const Lane &lane, qsizetype samples) const;
    std::vector<qint16> takeFromLane(Lane &lane, qsizetype samples);
    // The other source's audio of `samples` went out without the lane's.
    static void wentOutWithout(Lane &lane, qsizetype samples);
    // Hands on the audio, its last sample captured at `endTime`, in chunks.
    void emitAudioChunks(const std::vector<qint16> &samples, AudioSource source, bool active, const QDateTime &endTime);
    // Hands on a chunk cut from the audio gone out, timed by where it ends in it.
    void handOn(const QByteArray &chunk, AudioSource source);
    void printConversionFailure(const QString &line);
    Lane &lane(AudioStreamKind stream) { return stream == AudioStreamKind::microphone ? m_microphone : m_system; }

    const Clock &m_clock;
    ProcessingTimer &m_timer;
    ResamplerFactory m_resamplers;
    ChunkHandler m_onAudioDataReady;
    std::function<void()> m_onWebRTCMicMode;

    Lane m_system;
    Lane m_microphone;
    AudioChunker m_chunker;
    qint64 m_emittedSamples = 0; // gone out to the chunker since the capture began
    QDateTime m_emittedEndTime;  // when the last of them was captured
    qint64 m_chunkedSamples = 0; // handed on in chunks, the silence filling the last one too
    AudioSourceHistory m_history;
    bool m_webRTCMicDetected = false;
    QDateTime m_lastPCMConversionFailLog; // null: never
    std::vector<float> m_resampled;       // scratch, kept to avoid allocations per block
};
