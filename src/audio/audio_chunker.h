#pragma once

#include "audio/audio_source.h"

#include <QByteArray>

#include <functional>

// Cuts the converted audio into fixed-size chunks from the front of one growing buffer. A chunk
// can hold audio of two ticks; it carries the source given with the bytes that completed it.
class AudioChunker
{
public:
    using ChunkHandler = std::function<void(const QByteArray &chunk, AudioSource source)>;

    // Appends `bytes` and hands over every whole chunk of `chunkSize` bytes (emitAudioChunks).
    // Without a handler the chunks are cut and dropped all the same.
    void emitAudioChunks(const QByteArray &bytes, AudioSource source, qsizetype chunkSize, const ChunkHandler &handler);

    qsizetype pendingBytes() const { return m_accumulator.size(); }
    void clear() { m_accumulator.clear(); }

private:
    QByteArray m_accumulator;
};
