/*
 * Turns the blocks of both streams into timed chunks, each attributed to a source.
 * handleSampleBuffer checks a block and converts it to 16-bit samples in that stream's Lane,
 * noting its activity and when its samples were heard. scheduleProcessingTimer then runs a tick at
 * once when both lanes hold audio; otherwise it arms the timer. processCaptureTick takes the
 * stretch both lanes cover and mixes it, or takes one lane alone, then picks the source and end
 * time. emitAudioChunks feeds the chunker, and handOn times each cut chunk by its distance from
 * that end. reset separates captures, and flush ends one.
 */
#include "audio/audio_capture_processor.h"

#include "audio/audio_activity.h"
#include "audio/audio_conversion.h"
#include "core/diagnostics.h"
#include "platform/audio/audio_capture_error.h"
#include "platform/clock/clock.h"

#include <algorithm>

namespace {

// kMaxBehind converted to samples at the target rate: at 16 kHz, 1,000 ms gives 16,000 samples.
constexpr qsizetype kMaxBehindSamples =
    qsizetype(AudioCaptureProcessor::kMaxBehind.count()) * AudioConversion::kTargetSampleRate / 1000;

} // namespace

AudioCaptureProcessor::AudioCaptureProcessor(const Clock &clock, ProcessingTimer &timer, ResamplerFactory resamplers)
    : m_clock(clock)
    , m_timer(timer)
    , m_resamplers(std::move(resamplers))
{
}

AudioCaptureProcessor::~AudioCaptureProcessor() = default;

void AudioCaptureProcessor::reset()
{
    // The timer is cancelled first so that no tick fires on the emptied lanes. Zeroing the emitted
    // and chunked counters keeps handOn's offset arithmetic from carrying over the earlier
    // capture, and the fresh Lanes drop their resamplers along with those resamplers' state.
    m_timer.cancel();
    m_system = Lane{};
    m_microphone = Lane{};
    m_chunker.clear();
    m_emittedSamples = 0;
    m_emittedEndTime = QDateTime();
    m_chunkedSamples = 0;
    m_history.clear();
    m_webRTCMicDetected = false;
}

qsizetype AudioCaptureProcessor::queuedSamples(AudioStreamKind stream) const
{
    return qsizetype((stream == AudioStreamKind::microphone ? m_microphone : m_system).samples.size());
}

void AudioCaptureProcessor::handleSampleBuffer(const AudioBlock &block)
{
    const bool fromMicrophone = block.stream == AudioStreamKind::microphone;
    // convertSampleBuffer also runs the WebRTC microphone test, before any block is rejected.
    if (!convertSampleBuffer(block, fromMicrophone ? "mic" : "system"))
        return;
    try {
        // Activity is judged on the raw block, before conversion or resampling.
        appendToLane(lane(block.stream), block, AudioActivity::hasAudioActivity(block));
    } catch (const AudioCaptureError &) {
        return; // no resampler for this rate: the block gives no audio
    }
    scheduleProcessingTimer();
}

namespace {

// The format word printed by the conversion diagnostic: float 0x1, signed integer 0x4,
// packed 0x8, one plane per channel 0x20.
quint32 formatFlags(const AudioBlockFormat &format)
{
    quint32 flags = format.sampleType == AudioSampleType::float32 ? 0x1 : 0x4;
    flags |= 0x8;
    if (!format.interleaved)
        flags |= 0x20;
    return flags;
}

} // namespace

bool AudioCaptureProcessor::convertSampleBuffer(const AudioBlock &block, const char *label)
{
    const AudioBlockFormat &format = block.format;
    // The test is a microphone block at 48 kHz, float, with two or more channels. It comes before
    // the empty-data check, so a block with no data still switches the mode on. Only reset clears
    // the flag, so the handler runs at most once per capture.
    if (label == QByteArrayView("mic") && format.sampleRate == 48'000 && format.sampleType == AudioSampleType::float32
        && format.channelCount >= 2 && !m_webRTCMicDetected) {
        m_webRTCMicDetected = true;
        if (m_onWebRTCMicMode)
            m_onWebRTCMicMode();
    }
    if (block.data.isEmpty())
        return false;
    // Unusable formats are reported through printConversionFailure, which prints at most one line
    // per kConversionFailLogInterval.
    if (!format.isUsable()) {
        printConversionFailure(
            QStringLiteral("⚠️ [%1] PCM: AVAudioFormat init failed fmt=lpcm flags=0x%2 sr=%3 ch=%4 bpf=%5 bits=%6")
                .arg(QLatin1String(label))
                .arg(formatFlags(format), 0, 16)
                .arg(format.sampleRate)
                .arg(format.channelCount)
                .arg(format.bytesPerFrame())
                .arg(format.bytesPerSample() * 8));
        return false;
    }
    // A buffer with data but too short for one whole frame is also rejected.
    return block.frameCount() > 0;
}

void AudioCaptureProcessor::printConversionFailure(const QString &line)
{
    const QDateTime now = m_clock.now();
    // Suppressed failures do not move the timestamp. For example, a failure printed at 0 s
    // silences one at 1.5 s (1,500 < 2,000), and the next one at 2.0 s is printed.
    if (m_lastPCMConversionFailLog.isValid()
        && m_lastPCMConversionFailLog.msecsTo(now) < kConversionFailLogInterval.count())
        return;
    m_lastPCMConversionFailLog = now;
    Diagnostics::print(line);
}

void AudioCaptureProcessor::appendToLane(Lane &lane, const AudioBlock &block, bool active)
{
    const std::vector<float> mono = AudioConversion::toMonoFloat(block);
    const qsizetype before = qsizetype(lane.samples.size());
    if (block.format.sampleRate == AudioConversion::kTargetSampleRate) {
        AudioConversion::appendInt16(mono, lane.samples);
    } else {
        // Each lane keeps its own resampler, created on first need and rebuilt whenever the
        // block's rate changes.
        if (!lane.resampler || lane.inputRate != block.format.sampleRate) {
            lane.resampler = m_resamplers(block.format.sampleRate, AudioConversion::kTargetSampleRate);
            lane.inputRate = block.format.sampleRate;
        }
        m_resampled.clear();
        lane.resampler->process(mono, m_resampled);
        AudioConversion::appendInt16(m_resampled, lane.samples);
    }
    // The samples produced, which can differ from the block's frame count when resampling; a block
    // that only primes the resampler adds none.
    qsizetype added = qsizetype(lane.samples.size()) - before;
    // received also counts the samples dropped below. The sample indices given to the timeline
    // therefore keep following the capture clock, and timeAfter skips dropped samples because they
    // have left `samples`.
    lane.received += added;
    lane.timeline.heard(lane.received, m_clock.now());
    if (active) {
        lane.behind = 0; // speech goes out late rather than not at all
    } else if (lane.behind > 0) {
        // Quiet audio of a stretch that already went out with the other source alone.
        const qsizetype late = std::min(lane.behind, added);
        lane.samples.erase(lane.samples.begin() + before, lane.samples.begin() + before + late);
        lane.behind -= late;
        added -= late;
    }
    // A block that only primed the resampler still tells whether the source was active.
    lane.stretches.push_back({added, active});
}

void AudioCaptureProcessor::wentOutWithout(Lane &lane, qsizetype samples)
{
    // Capped at kMaxBehindSamples. For example, three solo ticks of 800 samples give 2,400, which
    // is well under the 16,000 cap.
    lane.behind = std::min(lane.behind + samples, kMaxBehindSamples);
}

void AudioCaptureProcessor::scheduleProcessingTimer()
{
    const bool systemWaiting = !m_system.samples.empty();
    const bool microphoneWaiting = !m_microphone.samples.empty();
    // When both lanes wait, there is no reason to wait longer. The timer only bounds how long a
    // lone source's audio is held, and it is not re-armed while pending, so the wait counts from
    // the first waiting block.
    if (systemWaiting && microphoneWaiting) {
        processCaptureTick();
        return;
    }
    if ((systemWaiting || microphoneWaiting) && !m_timer.isPending())
        m_timer.arm(m_webRTCMicDetected ? kWebRTCMaxWaitTime : kDefaultMaxWaitTime);
}

bool AudioCaptureProcessor::isActiveWithin(const Lane &lane, qsizetype samples) const
{
    qsizetype covered = 0;
    for (const Stretch &stretch : lane.stretches) {
        // The walk stops only at a stretch with samples that lies past `samples`. A zero-sample
        // stretch at the boundary still counts: with {800, quiet}, {0, active} and samples = 800,
        // the result is true.
        if (covered >= samples && stretch.samples > 0)
            break;
        if (stretch.active)
            return true;
        covered += stretch.samples;
    }
    return false;
}

std::vector<qint16> AudioCaptureProcessor::takeFromLane(Lane &lane, qsizetype samples)
{
    // Requires samples <= lane.samples.size().
    std::vector<qint16> taken(lane.samples.begin(), lane.samples.begin() + samples);
    lane.samples.erase(lane.samples.begin(), lane.samples.begin() + samples);
    qsizetype remaining = samples;
    // Zero-sample stretches right after the taken part are removed too, matching isActiveWithin,
    // which counted them in this take.
    while (!lane.stretches.empty() && (remaining > 0 || lane.stretches.front().samples == 0)) {
        Stretch &front = lane.stretches.front();
        if (front.samples > remaining) {
            front.samples -= remaining;
            break;
        }
        remaining -= front.samples;
        lane.stretches.pop_front();
    }
    return taken;
}

void AudioCaptureProcessor::processCaptureTick()
{
    // The tick is also called directly, from scheduleProcessingTimer and flush, while the timer
    // may be pending.
    m_timer.cancel();
    const qsizetype systemSamples = qsizetype(m_system.samples.size());
    const qsizetype microphoneSamples = qsizetype(m_microphone.samples.size());
    AudioSource source = AudioSource::mixed;
    bool active = false;
    QDateTime endTime;
    std::vector<qint16> audio;
    if (systemSamples > 0 && microphoneSamples > 0) {
        // The stretch of time both sources cover; the longer one's rest waits for the other.
        const qsizetype common = std::min(systemSamples, microphoneSamples);
        const bool systemActive = isActiveWithin(m_system, common);
        const bool microphoneActive = isActiveWithin(m_microphone, common);
        active = systemActive || microphoneActive;
        if (active) {
            source = systemActive && microphoneActive ? AudioSource::mixed
                : microphoneActive                    ? AudioSource::microphone
                                                      : AudioSource::systemAudio;
            m_history.recordActiveSource(source);
        } else {
            // With neither source active, the chunk takes the source heard most recently,
            // according to the history.
            source = m_history.dominantRecentSource();
        }
        const QDateTime systemEnd = m_system.timeAfter(common);
        const QDateTime microphoneEnd = m_microphone.timeAfter(common);
        // Either source's clock is late at worst (a block comes no sooner than it was captured).
        endTime = systemActive == microphoneActive ? std::min(systemEnd, microphoneEnd)
            : systemActive                         ? systemEnd
                                                   : microphoneEnd;
        audio = AudioMixing::mixBuffers(takeFromLane(m_system, common), takeFromLane(m_microphone, common));
    } else if (microphoneSamples > 0) {
        active = isActiveWithin(m_microphone, microphoneSamples);
        // Unlike the two-source case, a quiet lone source is attributed to mixed, not to the
        // history.
        source = active ? AudioSource::microphone : AudioSource::mixed;
        if (active)
            m_history.recordActiveSource(source);
        endTime = m_microphone.timeAfter(microphoneSamples);
        audio = takeFromLane(m_microphone, microphoneSamples);
        // The system lane will now drop up to this many samples of its late quiet audio.
        wentOutWithout(m_system, microphoneSamples);
    } else if (systemSamples > 0) {
        active = isActiveWithin(m_system, systemSamples);
        source = active ? AudioSource::systemAudio : AudioSource::mixed;
        if (active)
            m_history.recordActiveSource(source);
        endTime = m_system.timeAfter(systemSamples);
        audio = takeFromLane(m_system, systemSamples);
        wentOutWithout(m_microphone, systemSamples);
    } else {
        return;
    }
    emitAudioChunks(audio, source, active, endTime);
    // Only a two-source tick can leave a remainder, in the longer lane; the timer then bounds how
    // long it waits for the other.
    if (!m_system.samples.empty() || !m_microphone.samples.empty())
        m_timer.arm(m_webRTCMicDetected ? kWebRTCMaxWaitTime : kDefaultMaxWaitTime);
}

void AudioCaptureProcessor::flush()
{
    // Each tick empties at least one lane, so this loop runs at most twice: the shared part mixed,
    // then the rest alone.
    while (!m_system.samples.empty() || !m_microphone.samples.empty())
        processCaptureTick();
    m_timer.cancel();
    m_chunker.flush(m_webRTCMicDetected ? kWebRTCChunkSize : kDefaultChunkSize,
                    [this](const QByteArray &chunk, AudioSource source) { handOn(chunk, source); });
}

void AudioCaptureProcessor::emitAudioChunks(const std::vector<qint16> &samples, AudioSource source, bool active,
                                            const QDateTime &endTime)
{
    // These are set before chunking because handOn runs from inside the chunker and measures
    // against this tick's end.
    m_emittedSamples += qint64(samples.size());
    m_emittedEndTime = endTime;
    m_chunker.emitAudioChunks(AudioConversion::pcmBufferToData(samples), source, active,
                              m_webRTCMicDetected ? kWebRTCChunkSize : kDefaultChunkSize,
                              [this](const QByteArray &chunk, AudioSource chunkSource) { handOn(chunk, chunkSource); });
}

void AudioCaptureProcessor::handOn(const QByteArray &chunk, AudioSource source)
{
    m_chunkedSamples += chunk.size() / 2;
    // The distance from the emitted end to the end of the chunk. It is negative while the chunker
    // holds a remainder and positive only for the padding added by flush. For example, with 2,000
    // emitted samples and a first chunk of 800 samples, (800 − 2,000) × 1000 / 16,000 = −75 ms.
    const qint64 afterEndMs = (m_chunkedSamples - m_emittedSamples) * 1000 / AudioConversion::kTargetSampleRate;
    if (m_onAudioDataReady)
        m_onAudioDataReady(AudioChunk{
            chunk, source, m_emittedEndTime.isValid() ? m_emittedEndTime.addMSecs(afterEndMs) : QDateTime()});
}
