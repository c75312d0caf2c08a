/*
 * Converts captured blocks into the 16-bit mono PCM that the chunks carry. toMonoFloat averages
 * the channels of float, int16 or int32 samples into floats scaled to full range. appendInt16
 * rescales these, clips and rounds them onto a lane. pcmBufferToData writes the samples as
 * little-endian bytes.
 */
#include "audio/audio_conversion.h"

#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace AudioConversion {
namespace {

template<typename Sample>
Sample readSample(const char *data, qsizetype index)
{
    Sample sample;
    // memcpy reads a sample from the char buffer at any alignment.
    std::memcpy(&sample, data + index * qsizetype(sizeof(Sample)), sizeof(Sample));
    return sample;
}

template<typename Sample>
void averageChannels(const AudioBlock &block, float scale, std::vector<float> &output)
{
    const qsizetype frames = block.frameCount();
    const int channels = block.format.channelCount;
    const char *data = block.data.constData();
    // Interleaved: a frame's samples lie side by side; planar: one channel's plane after another.
    const qsizetype frameStep = block.format.interleaved ? channels : 1;
    // For example, in planar stereo with 3 frames, channel 1 of frame 2 lies at 2 × 1 + 1 × 3 = 5.
    const qsizetype channelStep = block.format.interleaved ? 1 : frames;
    // Scaling and averaging are folded into one factor. For example, int16 stereo samples 16,384
    // and 16,384 give 32,768 × (1/32,768) / 2 = 0.5.
    const float perChannel = scale / float(channels);
    output.resize(size_t(frames));
    // The mono and interleaved-stereo fast paths give the same values as the general loop below.
    if (channels == 1) {
        for (qsizetype frame = 0; frame < frames; ++frame)
            output[size_t(frame)] = float(readSample<Sample>(data, frame)) * perChannel;
        return;
    }
    if (channels == 2 && block.format.interleaved) {
        for (qsizetype frame = 0; frame < frames; ++frame)
            output[size_t(frame)] =
                (float(readSample<Sample>(data, 2 * frame)) + float(readSample<Sample>(data, 2 * frame + 1))) * perChannel;
        return;
    }
    for (qsizetype frame = 0; frame < frames; ++frame) {
        const qsizetype first = frame * frameStep;
        float sum = 0.0f;
        for (int channel = 0; channel < channels; ++channel)
            sum += float(readSample<Sample>(data, first + channel * channelStep));
        output[size_t(frame)] = sum * perChannel;
    }
}

} // namespace

std::vector<float> toMonoFloat(const AudioBlock &block)
{
    std::vector<float> mono;
    // The result is empty for an unusable or empty block, so appendToLane then appends nothing.
    if (!block.format.isUsable() || block.frameCount() == 0)
        return mono;
    switch (block.format.sampleType) {
    case AudioSampleType::float32:
        averageChannels<float>(block, 1.0f, mono);
        break;
    case AudioSampleType::int16:
        averageChannels<qint16>(block, 1.0f / 32768.0f, mono);
        break;
    case AudioSampleType::int32:
        averageChannels<qint32>(block, 1.0f / 2147483648.0f, mono);
        break;
    }
    return mono;
}

void appendInt16(std::span<const float> samples, std::vector<qint16> &output)
{
    const size_t start = output.size();
    output.resize(start + samples.size());
    qint16 *out = output.data() + start;
    for (const float sample : samples) {
        // Clipped first, then rounded half away from zero.
        const float scaled = std::clamp(sample * 32768.0f, -32768.0f, 32767.0f);
        *out++ = qint16(scaled + (scaled >= 0.0f ? 0.5f : -0.5f));
    }
}

QByteArray pcmBufferToData(std::span<const qint16> samples)
{
    QByteArray bytes(qsizetype(samples.size()) * 2, Qt::Uninitialized);
    // The bytes come out little-endian whatever the host's byte order.
    qToLittleEndian<qint16>(samples.data(), qsizetype(samples.size()), bytes.data());
    return bytes;
}

} // namespace AudioConversion
