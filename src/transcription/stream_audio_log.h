#pragma once

#include "audio/audio_chunk.h"

#include <QDateTime>
#include <QList>

#include <chrono>
#include <deque>
#include <optional>

// The audio handed to the current stream, in order: where each chunk begins in the stream (the
// service's word times count from the stream's first sample) and when it was captured. Answers
// when the audio at a point of the stream was captured, and gives back the sound after the last
// finished turn when the stream is lost before that audio was recognised, and whose voice a
// stretch of the stream carries. Keeps at most `capacity` of audio, dropping the oldest; the sound
// it drops before it was recognised is counted (silence is not: its length is all it holds, and
// the capture times travel with the chunks).
class StreamAudioLog
{
public:
    explicit StreamAudioLog(std::chrono::milliseconds capacity);

    // A finished turn's last word is followed by at least this much silence (the end-of-turn
    // silence the stream asks for): sound closer than this to the word's reported end is the
    // word's own fading end, not new speech.
    static constexpr std::chrono::milliseconds kWordTail{400};

    // A new stream: it starts at position 0, with nothing recognised.
    void startStream();
    void append(const AudioChunk &chunk);
    // How far the audio handed to the stream reaches (ms).
    qint64 endMs() const;
    // The service has finished a turn whose last word ends at this point of the stream (ms): it is
    // recognised up to there and through the sound that goes on within kWordTail of it.
    void confirmUpTo(qint64 streamMs);
    // When the audio at this point of the stream was captured; the capture time of the newest
    // audio for a point beyond it; null when no chunk of the point is kept or it has no time.
    QDateTime captureTime(qint64 streamMs) const;
    QDateTime newestCaptureTime() const;
    // What tells the source of a stretch: its sound, else (a silent chunk is labelled with the
    // source heard last) its audio; or its sound alone.
    enum class Evidence { soundElseAudio, soundOnly };
    // The source that most of the evidence from `fromMs` to `toMs` of the stream came from; none
    // when no chunk of that stretch is kept, or with `soundOnly` when the stretch holds no sound.
    std::optional<AudioSource> sourceOf(qint64 fromMs, qint64 toMs, Evidence evidence = Evidence::soundElseAudio) const;
    // The chunks that begin at or after the last finished turn, oldest first, from the first that
    // holds sound (none when all of it is silence); the log is empty afterwards.
    QList<AudioChunk> takeUnconfirmed();
    // The audio dropped before it was recognised, since the last call.
    qsizetype takeDroppedBytes();

private:
    struct Entry
    {
        qint64 startBytes;
        AudioChunk chunk;
        bool sounded; // whether the chunk holds sound (judged once, as it is logged)
    };

    qsizetype m_capacityBytes;
    std::deque<Entry> m_entries;
    qsizetype m_bytes = 0;        // held in m_entries
    qint64 m_endBytes = 0;        // the stream's length so far
    qint64 m_confirmedBytes = 0;  // recognised up to here
    qsizetype m_droppedBytes = 0; // unrecognised audio dropped for the capacity
};
