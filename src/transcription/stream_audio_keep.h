#pragma once

#include "audio/audio_chunk.h"
#include "transcription/pending_audio_buffer.h"

#include <QList>

#include <memory>

class AudioKeep;

// The stream's writes to the meeting's keep on disk (AudioKeep), each said in one line: what
// outgrows the outage buffer (kSpillBytes at a time; said once), the audio kept in memory when
// the desktop session asks, and at the end what the stream has not recognised, after which the
// turns that still come carry what the keep holds. Each write returns how much it could not
// write (bytes of 16 kHz audio, dropped); nothing is written without a keep.
class StreamAudioKeep
{
public:
    // How much of what outgrows the buffer is written to the keep at once.
    static constexpr qsizetype kSpillBytes = 5 * PendingAudioBuffer::kBytesPerSecond;

    explicit StreamAudioKeep(std::shared_ptr<AudioKeep> keep = nullptr);

    bool exists() const { return m_keep != nullptr; }
    // Writes what outgrew `pending` once there is kSpillBytes of it (all: any).
    qsizetype spillOverflow(PendingAudioBuffer &pending, bool all);
    // Writes all the audio `pending` keeps.
    qsizetype keepPending(PendingAudioBuffer &pending);
    // Writes what the stream has not recognised (the stream hears nothing more).
    qsizetype keepUnrecognised(const QList<AudioChunk> &unrecognised);
    // The keep holds what the stream had not recognised: turns that still come would repeat it.
    bool holdsUnrecognised() const { return m_holdsUnrecognised; }

private:
    std::shared_ptr<AudioKeep> m_keep;
    bool m_spilled = false; // said once in the log
    bool m_holdsUnrecognised = false;
};
