/*
 * Keeps two times. The deadline is set by begin from the kept-audio wait. The quit bound is set by
 * shorten. A stop begun after a quit takes the smaller of the two, and a quit during a stop pulls
 * a later deadline in.
 */
#include "transcription/stream_stop_bound.h"

#include <algorithm>

void StreamStopBound::begin(const QDateTime &now, std::chrono::milliseconds keptAudioWait)
{
    m_deadline = now.addMSecs(keptAudioWait.count());
    if (m_quitBound.isValid())
        m_deadline = std::min(m_deadline, m_quitBound);
}

std::chrono::milliseconds StreamStopBound::timeLeft(const QDateTime &now) const
{
    // Clamped to 0, so a deadline already passed yields no wait rather than a negative one.
    return std::chrono::milliseconds(std::max<qint64>(0, now.msecsTo(m_deadline)));
}

std::chrono::milliseconds StreamStopBound::withinBound(std::chrono::milliseconds wait, const QDateTime &now) const
{
    return m_quitBound.isValid() ? std::min(wait, timeLeft(now)) : wait;
}

bool StreamStopBound::shorten(const QDateTime &now, std::chrono::milliseconds wait)
{
    const QDateTime bound = now.addMSecs(wait.count());
    // A quit bound is never moved later. For example, a bound 5 s away followed by a request for
    // 10 s keeps 5 s and returns false.
    if (m_quitBound.isValid() && m_quitBound <= bound)
        return false;
    m_quitBound = bound;
    // A stop not begun yet takes the bound when it begins.
    if (!m_deadline.isValid() || m_deadline <= bound)
        return false;
    m_deadline = bound;
    return true;
}
