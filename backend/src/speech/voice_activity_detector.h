#pragma once

#include <QtGlobal>

#include <vector>

// Tells speech from background in 10 ms frames of 16-bit audio by their energy: a frame is
// speech when it is louder than kMinimumSpeechLevel and kMarginOverNoise above the noise
// level, which follows a low percentile of the recent frames' levels (so steady background
// noise is learnt within a few seconds, while the pauses inside speech keep it low).
class VoiceActivityDetector
{
public:
    static constexpr double kMinimumSpeechLevel = -50.0; // dBFS
    static constexpr double kMarginOverNoise = 10.0;     // dB
    static constexpr double kInitialNoiseLevel = -70.0;  // dBFS
    static constexpr int kHistoryFrames = 500;           // 5 s of 10 ms frames
    static constexpr int kNoisePercentile = 5;

    VoiceActivityDetector();

    // Whether the frame holds speech; learns from it.
    bool isSpeech(const qint16 *samples, qsizetype count);

    // The current noise level in dBFS.
    double noiseLevel() const { return m_noiseLevel; }

    // The level of samples in dBFS (-96 for digital silence).
    static double level(const qint16 *samples, qsizetype count);

private:
    std::vector<double> m_history; // levels of the last frames, a ring
    std::vector<double> m_scratch;
    std::size_t m_next = 0;
    double m_noiseLevel = kInitialNoiseLevel;
};
