/*
 * Mixes two 16-bit mono signals into one by fixed integer weights, and keeps a short history of
 * the sources that recent ticks chose, from which one source is picked.
 */
#include "audio/audio_mixing.h"

#include <algorithm>
#include <array>

namespace AudioMixing {

std::vector<qint16> mixBuffers(std::span<const qint16> system, std::span<const qint16> microphone)
{
    const size_t length = std::max(system.size(), microphone.size());
    std::vector<qint16> mixed(length);
    for (size_t i = 0; i < length; ++i) {
        const qint32 s = i < system.size() ? 4 * qint32(system[i]) : 0;
        const qint32 m = i < microphone.size() ? 6 * qint32(microphone[i]) : 0;
        // Worked example: system 1000 and microphone -500 give (4000 - 3000) / 10 = 100; the
        // extremes give 10 · 32767 / 10 and 10 · -32768 / 10, so the result always fits qint16.
        mixed[i] = qint16((s + m) / 10);
    }
    return mixed;
}

} // namespace AudioMixing

void AudioSourceHistory::recordActiveSource(AudioSource source)
{
    if (m_recent.size() >= kMaxRecentSources)
        m_recent.removeFirst();
    m_recent.append(source);
}

AudioSource AudioSourceHistory::dominantRecentSource() const
{
    if (m_recent.isEmpty())
        return AudioSource::mixed;
    std::array<int, 3> counts{};
    for (AudioSource source : m_recent)
        ++counts[size_t(source)];
    const int largest = *std::max_element(counts.begin(), counts.end());
    // With exactly one largest count, its index is cast back to the enum, which relies on the
    // sources being 0, 1 and 2.
    if (std::count(counts.begin(), counts.end(), largest) == 1)
        return AudioSource(std::distance(counts.begin(), std::max_element(counts.begin(), counts.end())));
    // A tie among at most three entries always includes the most recent one.
    return m_recent.last();
}
