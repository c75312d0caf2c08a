/*
 * Collects each tick's bytes in one accumulator, with a parallel queue of pieces recording each
 * tick's byte count, source and activity. Every chunk cut consumes the same number of bytes from
 * the pieces through takeSource, which keeps the two aligned. flush hands the remainder on,
 * padded, and clears both.
 */
#include "audio/audio_chunker.h"

#include <algorithm>
#include <array>

void AudioChunker::emitAudioChunks(const QByteArray &bytes, AudioSource source, bool active, qsizetype chunkSize,
                                   const ChunkHandler &handler)
{
    if (bytes.isEmpty())
        return;
    m_accumulator.append(bytes);
    m_pieces.push_back({bytes.size(), source, active});
    qsizetype offset = 0;
    // Chunks are read at an advancing offset, and the front is removed once at the end. For
    // example, 1,000 pending bytes plus 2,400 new ones with chunks of 1,600 give two chunks and
    // keep 200 bytes.
    while (m_accumulator.size() - offset >= chunkSize) {
        const AudioSource chunkSource = takeSource(chunkSize);
        if (handler)
            handler(m_accumulator.mid(offset, chunkSize), chunkSource);
        offset += chunkSize;
    }
    m_accumulator.remove(0, offset);
}

void AudioChunker::flush(qsizetype chunkSize, const ChunkHandler &handler)
{
    if (m_accumulator.isEmpty())
        return;
    const AudioSource source = takeSource(m_accumulator.size());
    // Zero bytes are silence in 16-bit PCM.
    const QByteArray last = m_accumulator.leftJustified(std::max(chunkSize, m_accumulator.size()), '\0');
    clear();
    if (handler)
        handler(last, source);
}

void AudioChunker::clear()
{
    m_accumulator.clear();
    m_pieces.clear();
}

// Consumes the pieces of the next chunk and chooses its source.
AudioSource AudioChunker::takeSource(qsizetype chunkSize)
{
    // The count of active bytes is indexed by the source's value. With a tie, max_element keeps
    // the lowest value; for example, a microphone piece with 1,000 active bytes beats a system
    // piece with 600.
    std::array<qsizetype, 3> activeBytes{};
    AudioSource last = AudioSource::mixed;
    qsizetype remaining = chunkSize;
    while (remaining > 0 && !m_pieces.empty()) {
        Piece &piece = m_pieces.front();
        const qsizetype taken = std::min(piece.bytes, remaining);
        if (piece.active)
            activeBytes[size_t(piece.source)] += taken;
        last = piece.source;
        remaining -= taken;
        piece.bytes -= taken;
        if (piece.bytes == 0)
            m_pieces.pop_front();
    }
    const auto most = std::max_element(activeBytes.begin(), activeBytes.end());
    return *most > 0 ? AudioSource(most - activeBytes.begin()) : last;
}
