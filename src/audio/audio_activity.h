#pragma once

#include "audio/audio_chunk.h"
#include "platform/audio/audio_block.h"

// Whether a block as delivered (before any conversion) holds sound rather than near-silence:
// more than 10 samples, over all channels, above the threshold of its sample type.
namespace AudioActivity {

inline constexpr int kMinimumActiveSamples = 11;
inline constexpr float kFloatThreshold = 0.002f;  // a float sample counts when its magnitude exceeds this
inline constexpr int kInt16Threshold = 66;        // a 16-bit sample counts at this magnitude or more
inline constexpr qint64 kInt32Threshold = 66LL << 16; // the same level on the 32-bit scale

bool hasAudioActivity(const AudioBlock &block);
// The same for a chunk of the speech-to-text stream's format.
bool hasAudioActivity(const AudioChunk &chunk);

} // namespace AudioActivity
