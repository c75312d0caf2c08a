#pragma once

#include <QtGlobal>

#include <random>
#include <vector>

// A steady, quiet hiss under the audio that the recogniser hears. Its acoustic model learnt
// silence from recordings with some room noise in them; digital silence (a muted or
// noise-suppressed source, the gaps of synthesised speech) lies far below anything it has heard,
// and throws off the features of the words next to it. The hiss is pseudo-random from a fixed
// seed, so the same audio is always heard the same way.
class NoiseFloor
{
public:
    static constexpr double kLevel = -55.0; // dBFS, the hiss's RMS level

    NoiseFloor();

    // Starts the hiss over from its beginning.
    void restart();
    // The samples with the hiss added, clipped to 16 bits.
    const std::vector<qint16> &added(const qint16 *samples, qsizetype count);

private:
    std::minstd_rand m_generator;
    std::normal_distribution<float> m_hiss;
    std::vector<qint16> m_output;
};
