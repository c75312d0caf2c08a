/*
 * Shared helpers for the audio tests: a processing timer that only records when it is armed, a
 * record of one emitted chunk, the stream formats the tests feed in, and functions that read
 * 16-bit PCM back out of chunks and measure it. Code under test arms the fake timer and the test
 * fires it by hand, so timing never depends on a real clock.
 */
#pragma once

#include "audio/audio_capture_processor.h"
#include "audio/audio_source.h"
#include "support/fake_audio_capture_backend.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>

#include <cmath>
#include <numbers>
#include <span>
#include <vector>

// A processing timer the test fires by hand.
class FakeProcessingTimer final : public ProcessingTimer
{
public:
    void arm(std::chrono::milliseconds delay) override
    {
        // Each arm appends its delay unconditionally, so armedDelays counts every arm; cancel
        // clears only the pending flag and leaves the list as it was.
        m_pending = true;
        armedDelays.append(delay);
    }
    void cancel() override { m_pending = false; }
    bool isPending() const override { return m_pending; }

    QList<std::chrono::milliseconds> armedDelays;

private:
    bool m_pending = false;
};

struct EmittedChunk
{
    QByteArray data;
    AudioSource source;
    QDateTime timestamp; // when its last sample was captured
};

namespace AudioTestSupport {

inline const AudioBlockFormat kSystemFormat{44'100, 2, AudioSampleType::float32, true};
inline const AudioBlockFormat kMicrophoneFormat{48'000, 1, AudioSampleType::float32, true};
inline const AudioBlockFormat kWebRTCFormat{48'000, 2, AudioSampleType::float32, true};
inline const AudioBlockFormat kTargetFormat{16'000, 1, AudioSampleType::int16, true};

inline std::vector<qint16> samplesOf(const QByteArray &bytes)
{
    // Reads little-endian 16-bit samples, low byte first; an odd trailing byte is dropped by the
    // integer division.
    std::vector<qint16> samples(size_t(bytes.size() / 2));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = qint16(quint16(quint8(bytes[qsizetype(2 * i)])) | quint16(quint8(bytes[qsizetype(2 * i + 1)])) << 8);
    return samples;
}

inline QByteArray joined(const QList<EmittedChunk> &chunks)
{
    QByteArray all;
    for (const EmittedChunk &chunk : chunks)
        all.append(chunk.data);
    return all;
}

// The frequency (Hz, in steps of 10 Hz up to 2 kHz) with the most energy in 16 kHz samples.
inline double dominantFrequency(std::span<const qint16> samples)
{
    double bestFrequency = 0.0;
    // Starting below zero makes the first probe win on silence or empty input, where every power
    // is 0, giving 50 Hz; the strict comparison below keeps the lower frequency on a tie.
    double bestPower = -1.0;
    for (double frequency = 50.0; frequency <= 2'000.0; frequency += 10.0) {
        double re = 0.0;
        double im = 0.0;
        for (size_t i = 0; i < samples.size(); ++i) {
            // The samples are taken to be 16 kHz; correlating with a cosine and a sine measures
            // the energy at exactly this probe frequency.
            const double phase = 2.0 * std::numbers::pi * frequency * double(i) / 16'000.0;
            re += samples[i] * std::cos(phase);
            im += samples[i] * std::sin(phase);
        }
        const double power = re * re + im * im;
        if (power > bestPower) {
            bestPower = power;
            bestFrequency = frequency;
        }
    }
    return bestFrequency;
}

inline double rms(std::span<const qint16> samples)
{
    double sum = 0.0;
    for (qint16 sample : samples)
        sum += double(sample) * sample;
    // Empty input gives 0 instead of dividing by zero.
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

} // namespace AudioTestSupport
