#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>

// How the samples of a captured block are laid out.
enum class AudioSampleType {
    float32, // 32-bit IEEE float, nominal range -1 to 1
    int16,   // 16-bit signed integer
    int32,   // 32-bit signed integer
};

struct AudioBlockFormat
{
    int sampleRate = 0;
    int channelCount = 0;
    AudioSampleType sampleType = AudioSampleType::float32;
    bool interleaved = true; // false: one plane per channel, one after the other

    int bytesPerSample() const { return sampleType == AudioSampleType::int16 ? 2 : 4; }
    int bytesPerFrame() const { return bytesPerSample() * channelCount; }
    bool isUsable() const { return sampleRate > 0 && sampleRate <= kMaxSampleRate && channelCount > 0 && channelCount <= kMaxChannels; }

    static constexpr int kMaxSampleRate = 768'000;
    static constexpr int kMaxChannels = 32;

    friend bool operator==(const AudioBlockFormat &, const AudioBlockFormat &) = default;
};

// The two record streams of a capture.
enum class AudioStreamKind {
    systemAudio, // what the desktop plays (the default sink's monitor)
    microphone,
};

using AudioArrivalTime = std::chrono::steady_clock::time_point;

// One block of samples as the sound server delivered it: machine byte order, whole frames.
struct AudioBlock
{
    AudioStreamKind stream = AudioStreamKind::systemAudio;
    AudioBlockFormat format;
    QByteArray data;
    AudioArrivalTime arrival; // when the block reached this process

    qsizetype frameCount() const
    {
        const int bytesPerFrame = format.bytesPerFrame();
        return bytesPerFrame > 0 ? data.size() / bytesPerFrame : 0;
    }
};

// A recording device the sound server offers (monitors of output devices are not listed).
struct AudioInputDevice
{
    QByteArray name;     // the server's identifier of the device
    QString description; // the name people read

    friend bool operator==(const AudioInputDevice &, const AudioInputDevice &) = default;
};

// What the sound server says about its recording devices, in its own order.
struct AudioServerSnapshot
{
    QList<AudioInputDevice> inputDevices;
    QByteArray defaultInputName; // empty when the server names no default source
};
