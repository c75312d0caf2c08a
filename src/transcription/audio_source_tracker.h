#pragma once

#include "audio/audio_source.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>

// Which audio source was handed to the streaming client recently, to label a turn with its
// speaker: the source of the audio sent about 2 seconds before the turn arrived. Used on the
// network thread of its chain only.
class AudioSourceTracker
{
public:
    struct Event
    {
        AudioSource source;
        QDateTime timestamp;
    };

    static constexpr std::chrono::seconds kHistoryWindow{10};
    static constexpr std::chrono::seconds kSpeechDelay{2};

    // Records one chunk's source; forgets events more than 10 seconds before `time`.
    void record(AudioSource source, const QDateTime &time);
    // The label of the source recorded about 2 seconds before `time`.
    QString speakerLabel(const QDateTime &time) const;
    // "You" for the microphone, "Others" for the system audio or both.
    static QString label(AudioSource source);

    const QList<Event> &events() const { return m_events; }
    AudioSource currentSource() const { return m_currentSource; }

private:
    QList<Event> m_events;
    AudioSource m_currentSource = AudioSource::mixed;
};
