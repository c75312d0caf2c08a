/*
 * Reads each sample from the block's raw bytes in the block's own sample type and counts those at
 * or over its threshold, returning as soon as the eleventh is found. The chunk overload wraps the
 * chunk's bytes as a 16 kHz mono int16 block and applies the same test.
 */
#include "audio/audio_activity.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace AudioActivity {
namespace {

template<typename Sample, typename Counts>
bool countActive(const AudioBlock &block, Counts counts)
{
    const qsizetype samples = block.frameCount() * block.format.channelCount;
    const char *data = block.data.constData();
    int active = 0;
    for (qsizetype index = 0; index < samples; ++index) {
        Sample sample;
        // memcpy reads a sample from any byte offset, whether or not the byte array is aligned for
        // the sample type.
        std::memcpy(&sample, data + index * qsizetype(sizeof(Sample)), sizeof(Sample));
        if (counts(sample) && ++active >= kMinimumActiveSamples)
            return true;
    }
    return false;
}

} // namespace

bool hasAudioActivity(const AudioBlock &block)
{
    if (!block.format.isUsable() || block.frameCount() == 0)
        return false;
    switch (block.format.sampleType) {
    case AudioSampleType::float32:
        return countActive<float>(block, [](float sample) { return std::abs(sample) > kFloatThreshold; });
    case AudioSampleType::int16:
        return countActive<qint16>(block, [](qint16 sample) {
            // The most negative value counts as loud outright.
            return sample == std::numeric_limits<qint16>::min() || std::abs(int(sample)) >= kInt16Threshold;
        });
    case AudioSampleType::int32:
        return countActive<qint32>(block, [](qint32 sample) {
            return sample == std::numeric_limits<qint32>::min() || std::llabs(qint64(sample)) >= kInt32Threshold;
        });
    }
    return false;
}

bool hasAudioActivity(const AudioChunk &chunk)
{
    AudioBlock block;
    // Chunk bytes are taken as 16 kHz, mono, 16-bit samples.
    block.format = {16'000, 1, AudioSampleType::int16, true};
    block.data = chunk.data;
    return hasAudioActivity(block);
}

} // namespace AudioActivity
