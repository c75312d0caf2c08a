/*
 * Reads a keep's audio file back in 1600-byte chunks, holding its place as a piece index and an
 * offset within that piece, so that each call to next resumes where the last one stopped. A failed
 * open, seek or short read ends the reader and marks it failed.
 */
#include "transcription/kept_audio_reader.h"

#include "transcription/pending_audio_buffer.h"

#include <QDateTime>
#include <QFile>
#include <QTimeZone>

namespace {

constexpr qint64 kChunkBytes = 1600; // 50 ms, as the capture cuts it
constexpr qint64 kBytesPerMs = PendingAudioBuffer::kBytesPerMs;

} // namespace

KeptAudioReader::KeptAudioReader(QString audioPath, QList<KeptPiece> pieces)
    : m_audioPath(std::move(audioPath))
    , m_pieces(std::move(pieces))
{
    for (const KeptPiece &piece : m_pieces)
        m_totalBytes += piece.bytes;
}

QList<AudioChunk> KeptAudioReader::next(qint64 maxBytes)
{
    QList<AudioChunk> chunks;
    if (atEnd())
        return chunks;
    QFile audio(m_audioPath);
    // Failing jumps past the last piece, so atEnd holds and later calls return nothing; the chunks
    // already read in this slice are still returned.
    const auto fail = [&] {
        m_failed = true;
        m_piece = m_pieces.size();
        return chunks;
    };
    if (!audio.open(QIODevice::ReadOnly))
        return fail();
    qint64 taken = 0;
    while (!atEnd()) {
        const KeptPiece &piece = m_pieces.at(m_piece);
        // A piece's tail may be shorter than a chunk: a 4000-byte piece gives 1600, 1600 and 800.
        const qint64 size = std::min(kChunkBytes, piece.bytes - m_inPiece);
        // The first chunk is always taken, so a maxBytes below one chunk still moves forward.
        if (!chunks.isEmpty() && taken + size > maxBytes)
            break;
        // It seeks only when the file is not already at this chunk, as it is after a read from the
        // same piece.
        if (audio.pos() != piece.offset + m_inPiece && !audio.seek(piece.offset + m_inPiece))
            return fail();
        AudioChunk chunk;
        chunk.data = audio.read(size);
        if (chunk.data.size() != size)
            return fail();
        chunk.source = piece.source;
        m_inPiece += size;
        // A chunk's time is the piece's last capture minus the audio still after it: with 3200
        // bytes left at 32 bytes per ms, it is 100 ms earlier.
        if (piece.lastCaptureMs)
            chunk.timestamp = QDateTime::fromMSecsSinceEpoch(
                *piece.lastCaptureMs - (piece.bytes - m_inPiece) / kBytesPerMs, QTimeZone::utc());
        chunks.append(chunk);
        taken += size;
        if (m_inPiece == piece.bytes) {
            ++m_piece;
            m_inPiece = 0;
        }
    }
    return chunks;
}
