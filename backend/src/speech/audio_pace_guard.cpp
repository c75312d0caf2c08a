/*
 * A token bucket measured in milliseconds of audio.
 */
#include "speech/audio_pace_guard.h"

#include <algorithm>

AudioPaceGuard::AudioPaceGuard(Limits limits)
    : m_limits(limits)
    , m_allowanceMs(double(limits.burstMs))
{
}

bool AudioPaceGuard::admit(qint64 audioMs, qint64 elapsedMs)
{
    // Time that runs backwards adds nothing. For example, with pace 1.5 and an allowance of 0, 400
    // ms later 600 ms of audio may pass.
    const qint64 passed = std::max<qint64>(0, elapsedMs - m_lastElapsedMs);
    m_lastElapsedMs = std::max(m_lastElapsedMs, elapsedMs);
    m_allowanceMs = std::min(double(m_limits.burstMs), m_allowanceMs + double(passed) * m_limits.pace);
    if (double(audioMs) > m_allowanceMs)
        return false;
    m_allowanceMs -= double(audioMs);
    return true;
}
