/*
 * Keeps samples of how many bytes had arrived and when, and judges the rate over a trailing
 * window; start must be called first, since note ignores everything before it.
 */
#include "http/arrival_pace.h"

#include <algorithm>

ArrivalPace::ArrivalPace(qint64 windowMs, qint64 forgivenPauseMs)
    : m_windowMs(windowMs)
    , m_forgivenPauseMs(forgivenPauseMs)
{
}

void ArrivalPace::start(qint64 nowMs)
{
    m_startMs = nowMs;
    // The zero sample is the baseline of the first window.
    m_samples.assign(1, Sample{nowMs, 0});
}

void ArrivalPace::note(qint64 nowMs, qint64 arrivedBytes)
{
    // Only growth is sampled, so the time between two samples is a stop.
    if (m_samples.empty() || arrivedBytes <= m_samples.back().arrivedBytes)
        return;
    m_samples.push_back(Sample{nowMs, arrivedBytes});
    // One sample at or before the window's start is kept: what had arrived by then.
    const qint64 windowStartMs = nowMs - m_windowMs;
    const auto firstInWindow = std::find_if(m_samples.begin(), m_samples.end(),
                                            [&](const Sample &sample) { return sample.atMs > windowStartMs; });
    // Example: window 6000 at 9000 ms with samples at 0, 1000, 5000 and 9000: the sample at 0
    // goes, and 1000 stays as the baseline.
    if (firstInWindow - m_samples.begin() > 1)
        m_samples.erase(m_samples.begin(), firstInWindow - 1);
}

qint64 ArrivalPace::pausedMs(qint64 windowStartMs, qint64 nowMs) const
{
    qint64 paused = 0;
    for (std::size_t index = 0; index < m_samples.size(); ++index) {
        const qint64 from = m_samples[index].atMs;
        const bool last = index + 1 == m_samples.size();
        // Gaps shorter than kPauseMs are slow sending, not pauses; each gap is clipped to the
        // window's start.
        const qint64 to = last ? nowMs : m_samples[index + 1].atMs;
        // A stop under way may be the start of a pause.
        if (last || to - from >= kPauseMs)
            paused += std::max<qint64>(0, to - std::max(from, windowStartMs));
    }
    return paused;
}

bool ArrivalPace::isBelow(qint64 nowMs, qint64 floorBytesPerSecond, qint64 graceMs) const
{
    if (m_samples.empty() || floorBytesPerSecond <= 0 || nowMs - m_startMs <= graceMs)
        return false;
    const qint64 windowStartMs = std::max(m_startMs, nowMs - m_windowMs);
    // What had arrived by the window's start: the last sample at or before it.
    const auto afterStart = std::find_if(m_samples.begin(), m_samples.end(),
                                         [&](const Sample &sample) { return sample.atMs > windowStartMs; });
    const qint64 before = afterStart == m_samples.begin() ? 0 : std::prev(afterStart)->arrivedBytes;
    const qint64 arrived = m_samples.back().arrivedBytes - before;
    const qint64 judgedMs = nowMs - windowStartMs - std::min(pausedMs(windowStartMs, nowMs), m_forgivenPauseMs);
    // Compared without dividing: a floor of 100 bytes per second over 10000 judged ms needs 1000
    // bytes, so 900 is below.
    return arrived * 1000 < floorBytesPerSecond * judgedMs;
}
