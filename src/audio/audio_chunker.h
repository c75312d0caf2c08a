#pragma once

#include "audio/audio_source.h"

#include <QByteArray>

#include <deque>
#include <functional>

// Cuts the converted audio into fixed-size chunks from the front of one growing buffer. A chunk
// can hold audio of several ticks; it carries the source of the ticks that heard sound in it (the
// one that gave it the most bytes), or, when none did, the source of the tick that completed it.
class AudioChunker
{
public:
    using ChunkHandler = std::function<void(const QByteArray &chunk, AudioSource source)>;

    // Appends the bytes of one tick, with its source and whether sound was heard in it, and hands
    // over every whole chunk of `chunkSize` bytes (emitAudioChunks). Without a handler the chunks
    // are cut and dropped all the same.
    void emitAudioChunks(const QByteArray &bytes, AudioSource source, bool active, qsizetype chunkSize,
                         const ChunkHandler &handler);

    // Hands over what is left as one last chunk of `chunkSize` bytes, filled up with silence (the
    // stream takes whole chunks only); nothing when nothing is left.
    void flush(qsizetype chunkSize, const ChunkHandler &handler);
    qsizetype pendingBytes() const { return m_accumulator.size(); }
    void clear();

private:
    // The bytes of one tick still in the accumulator.
    struct Piece
    {
        qsizetype bytes = 0;
        AudioSource source = AudioSource::mixed;
        bool active = false;
    };

    AudioSource takeSource(qsizetype chunkSize);

    QByteArray m_accumulator;
    std::deque<Piece> m_pieces;
};
