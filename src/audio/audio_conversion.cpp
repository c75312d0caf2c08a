#include "audio/audio_conversion.h"

#include <QtEndian>

#include <cmath>
#include <cstring>

namespace AudioConversion {
namespace {

template<typename Sample>
Sample readSample(const char *data, qsizetype index)
{
    Sample sample;
    std::memcpy(&sample, data + index * qsizetype(sizeof(Sample)), sizeof(Sample));
    return sample;
}

template<typename Sample>
void averageChannels(const AudioBlock &block, double scale, std::vector<float> &output)
{
    const qsizetype frames = block.frameCount();
    const int channels = block.format.channelCount;
    const char *data = block.data.constData();
    const bool interleaved = block.format.interleaved;
    const double perChannel = scale / channels;
    output.resize(size_t(frames));
    for (qsizetype frame = 0; frame < frames; ++frame) {
        double sum = 0.0;
        for (int channel = 0; channel < channels; ++channel) {
            const qsizetype index = interleaved ? frame * channels + channel : channel * frames + frame;
            sum += double(readSample<Sample>(data, index));
        }
        output[size_t(frame)] = float(sum * perChannel);
    }
}

} // namespace

std::vector<float> toMonoFloat(const AudioBlock &block)
{
    std::vector<float> mono;
    if (!block.format.isUsable() || block.frameCount() == 0)
        return mono;
    switch (block.format.sampleType) {
    case AudioSampleType::float32:
        averageChannels<float>(block, 1.0, mono);
        break;
    case AudioSampleType::int16:
        averageChannels<qint16>(block, 1.0 / 32768.0, mono);
        break;
    case AudioSampleType::int32:
        averageChannels<qint32>(block, 1.0 / 2147483648.0, mono);
        break;
    }
    return mono;
}

void appendInt16(std::span<const float> samples, std::vector<qint16> &output)
{
    output.reserve(output.size() + samples.size());
    for (const float sample : samples) {
        const float scaled = std::nearbyint(sample * 32768.0f);
        output.push_back(qint16(std::clamp(scaled, -32768.0f, 32767.0f)));
    }
}

QByteArray pcmBufferToData(std::span<const qint16> samples)
{
    QByteArray bytes(qsizetype(samples.size()) * 2, Qt::Uninitialized);
    qToLittleEndian<qint16>(samples.data(), qsizetype(samples.size()), bytes.data());
    return bytes;
}

} // namespace AudioConversion
