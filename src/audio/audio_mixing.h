#pragma once

#include "audio/audio_source.h"

#include <QList>
#include <QtGlobal>

#include <span>
#include <vector>

namespace AudioMixing {

// Mixes two 16 kHz mono signals that start at the same moment: 0.4 of the system audio plus 0.6
// of the microphone, in integer arithmetic truncating toward zero. The result is as long as the
// longer input; where only one input has samples, only its weighted share is kept.
std::vector<qint16> mixBuffers(std::span<const qint16> system, std::span<const qint16> microphone);

} // namespace AudioMixing

// The sources chosen by the latest ticks that found sound (at most three, oldest first).
class AudioSourceHistory
{
public:
    static constexpr int kMaxRecentSources = 3;

    void recordActiveSource(AudioSource source);
    // The most frequent recent source; on a tie the most recent entry; mixed when empty.
    AudioSource dominantRecentSource() const;
    void clear() { m_recent.clear(); }
    const QList<AudioSource> &recentActiveSources() const { return m_recent; }

private:
    QList<AudioSource> m_recent;
};
