/*
 * Turns 16 kHz sample counts into milliseconds and keeps the earliest capture start that the
 * recent blocks allow.
 */
#include "audio/capture_timeline.h"

#include "audio/audio_conversion.h"

#include <QTimeZone>

namespace {

qint64 samplesToMs(qint64 samples)
{
    // Integer division truncates: 16,000 samples give 1000 ms, and 8 samples give 0.
    return samples * 1000 / AudioConversion::kTargetSampleRate;
}

} // namespace

void CaptureTimeline::heard(qint64 endSample, const QDateTime &now)
{
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const Start start{nowMs, nowMs - samplesToMs(endSample)};
    if (!m_starts.empty() && start.startMs - m_starts.front().startMs > kGap.count())
        m_starts.clear();
    // Starts no earlier than the new one are dropped, so starts rise from front to back.
    while (!m_starts.empty() && m_starts.back().startMs >= start.startMs)
        m_starts.pop_back();
    m_starts.push_back(start);
    // The entry just pushed is never popped, so this loop always stops on a non-empty deque.
    while (m_starts.front().heardMs < nowMs - kWindow.count())
        m_starts.pop_front();
}

QDateTime CaptureTimeline::timeOf(qint64 sample) const
{
    return m_starts.empty()
        ? QDateTime()
        : QDateTime::fromMSecsSinceEpoch(m_starts.front().startMs + samplesToMs(sample), QTimeZone::utc());
}
