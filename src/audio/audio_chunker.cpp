#include "audio/audio_chunker.h"

void AudioChunker::emitAudioChunks(const QByteArray &bytes, AudioSource source, qsizetype chunkSize,
                                   const ChunkHandler &handler)
{
    m_accumulator.append(bytes);
    qsizetype offset = 0;
    while (m_accumulator.size() - offset >= chunkSize) {
        if (handler)
            handler(m_accumulator.mid(offset, chunkSize), source);
        offset += chunkSize;
    }
    m_accumulator.remove(0, offset);
}
