/*
 * Keeps a ten-second trail of the source of each chunk sent, so that a turn can be labelled by the
 * audio sent two seconds before it arrived.
 */
#include "transcription/audio_source_tracker.h"

void AudioSourceTracker::record(AudioSource source, const QDateTime &time)
{
    m_events.append(Event{source, time});
    m_currentSource = source;
    // A chunk recorded at 12:00:10 drops every event stamped before 12:00:00.
    const QDateTime oldest = time.addMSecs(-std::chrono::milliseconds(kHistoryWindow).count());
    m_events.removeIf([&](const Event &event) { return event.timestamp < oldest; });
}

QString AudioSourceTracker::speakerLabel(const QDateTime &time) const
{
    // For a turn at 12:00:05 the newest event at or before 12:00:03 wins; when none is that old,
    // the source recorded last names the speaker.
    const QDateTime cutOff = time.addMSecs(-std::chrono::milliseconds(kSpeechDelay).count());
    const Event *chosen = nullptr;
    for (const Event &event : m_events) {
        if (event.timestamp <= cutOff && (!chosen || event.timestamp > chosen->timestamp))
            chosen = &event;
    }
    return label(chosen ? chosen->source : m_currentSource);
}

QString AudioSourceTracker::label(AudioSource source)
{
    return source == AudioSource::microphone ? QStringLiteral("You") : QStringLiteral("Others");
}
