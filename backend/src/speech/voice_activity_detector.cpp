/*
 * Scores each frame's loudness in dBFS and compares it with a noise level taken from the last 500
 * frame levels, all of which start at -70 dBFS.
 */
#include "speech/voice_activity_detector.h"

#include <algorithm>
#include <cmath>

VoiceActivityDetector::VoiceActivityDetector()
    : m_history(kHistoryFrames, kInitialNoiseLevel)
{
}

bool VoiceActivityDetector::isSpeech(const qint16 *samples, qsizetype count)
{
    const double frameLevel = level(samples, count);
    m_history[m_next] = frameLevel;
    m_next = (m_next + 1) % m_history.size();
    // nth_element reorders its range, so it works on a copy and the ring keeps its order.
    m_scratch = m_history;
    // Index 500 × 5 / 100 = 25, so the 26th quietest level is the noise. A noise of -65 gives a
    // threshold of -50; a noise of -45 gives -35.
    const auto percentile = m_scratch.begin() + qsizetype(m_scratch.size()) * kNoisePercentile / 100;
    std::nth_element(m_scratch.begin(), percentile, m_scratch.end());
    m_noiseLevel = *percentile;
    return frameLevel > std::max(kMinimumSpeechLevel, m_noiseLevel + kMarginOverNoise);
}

double VoiceActivityDetector::level(const qint16 *samples, qsizetype count)
{
    double energy = 0.0;
    for (qsizetype i = 0; i < count; ++i)
        energy += double(samples[i]) * double(samples[i]);
    const double rms = count > 0 ? std::sqrt(energy / double(count)) : 0.0;
    return 20.0 * std::log10(std::max(rms, 0.5) / 32768.0);
}
