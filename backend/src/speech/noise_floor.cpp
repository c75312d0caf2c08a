/*
 * Adds seeded Gaussian hiss to 16-bit audio in a buffer that is reused between calls.
 */
#include "speech/noise_floor.h"

#include <algorithm>
#include <cmath>

NoiseFloor::NoiseFloor()
    : m_hiss(0.0F, float(32768.0 * std::pow(10.0, kLevel / 20.0)))
{
}

void NoiseFloor::restart()
{
    m_generator.seed(std::minstd_rand::default_seed);
    // Resetting drops any value the distribution has cached, so after a restart the hiss repeats
    // exactly.
    m_hiss.reset();
}

const std::vector<qint16> &NoiseFloor::added(const qint16 *samples, qsizetype count)
{
    // The returned reference stays valid only until the next call overwrites the buffer.
    m_output.resize(std::size_t(count));
    for (qsizetype i = 0; i < count; ++i) {
        const float sample = float(samples[i]) + std::round(m_hiss(m_generator));
        m_output[std::size_t(i)] = qint16(std::clamp(sample, -32768.0F, 32767.0F));
    }
    return m_output;
}
