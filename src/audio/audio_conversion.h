#pragma once

#include "platform/audio/audio_block.h"

#include <QByteArray>
#include <QtGlobal>

#include <span>
#include <vector>

// The sample conversions of the capture: any block the sound server delivers to mono float,
// float to 16-bit samples, and 16-bit samples to the bytes the speech-to-text service receives.
namespace AudioConversion {

// The target format: 16,000 Hz, 16-bit signed, one channel.
inline constexpr int kTargetSampleRate = 16'000;

// The block's frames as mono float samples: each frame is the mean of its channels (16-bit
// samples divided by 32,768, 32-bit ones by 2^31). Works for every layout and sample type.
std::vector<float> toMonoFloat(const AudioBlock &block);

// Appends the samples as 16-bit integers, rounded, clipped to the 16-bit range.
void appendInt16(std::span<const float> samples, std::vector<qint16> &output);

// The samples as little-endian 16-bit bytes (pcmBufferToData); empty input gives empty bytes.
QByteArray pcmBufferToData(std::span<const qint16> samples);

} // namespace AudioConversion
