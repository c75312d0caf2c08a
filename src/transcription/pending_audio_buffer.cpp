/*
 * Holds a byte-bounded queue of audio chunks, oldest first, with a running byte total. append and
 * prepend add chunks, then dropOldestBeyondCapacity trims from the front. The trimmed chunks are
 * either discarded, with their sounding bytes counted, or moved to an overflow list when overflows
 * are on. The take methods drain the queue, the overflow list or the dropped count and reset the
 * matching total.
 */
#include "transcription/pending_audio_buffer.h"

#include "audio/audio_activity.h"

#include <QString>

#include <utility>

// Multiplying before dividing keeps fractional seconds: 1500 ms gives 48,000 bytes.
PendingAudioBuffer::PendingAudioBuffer(std::chrono::milliseconds capacity)
    : m_capacityBytes(qsizetype(capacity.count()) * kBytesPerSecond / 1000)
{
}

void PendingAudioBuffer::append(const AudioChunk &chunk)
{
    m_chunks.append(chunk);
    m_bytes += chunk.data.size();
    dropOldestBeyondCapacity();
}

void PendingAudioBuffer::prepend(const QList<AudioChunk> &chunks)
{
    // Prepending in reverse leaves the given chunks in their own order, in front of the existing
    // ones.
    for (auto chunk = chunks.crbegin(); chunk != chunks.crend(); ++chunk) {
        m_chunks.prepend(*chunk);
        m_bytes += chunk->data.size();
    }
    dropOldestBeyondCapacity();
}

void PendingAudioBuffer::dropOldestBeyondCapacity()
{
    // The loop stops at one chunk, so the newest audio always stays; chunks moved to overflow are
    // not counted as dropped.
    while (m_bytes > m_capacityBytes && m_chunks.size() > 1) {
        const AudioChunk oldest = m_chunks.takeFirst();
        m_bytes -= oldest.data.size();
        if (m_overflows) {
            m_overflow.append(oldest);
            m_overflowBytes += oldest.data.size();
        } else if (AudioActivity::hasAudioActivity(oldest))
            m_droppedBytes += oldest.data.size();
    }
    // With a capacity of 32,000 and one 40,000-byte chunk, the first 8,000 bytes are cut, counted
    // only if they hold sound, and the last 32,000 are kept.
    if (m_bytes > m_capacityBytes) {
        // A single chunk larger than the bound: only its newest part fits.
        AudioChunk &only = m_chunks.first();
        if (AudioActivity::hasAudioActivity(AudioChunk{only.data.left(m_bytes - m_capacityBytes), only.source, {}}))
            m_droppedBytes += m_bytes - m_capacityBytes;
        only.data = only.data.right(m_capacityBytes);
        m_bytes = m_capacityBytes;
    }
}

QList<AudioChunk> PendingAudioBuffer::takeAll()
{
    m_bytes = 0;
    return std::exchange(m_chunks, {});
}

QList<AudioChunk> PendingAudioBuffer::takeFront(qsizetype bytes)
{
    QList<AudioChunk> taken;
    qsizetype takenBytes = 0;
    // The first chunk is taken even when larger than bytes; more are taken while the total stays
    // within it, so chunks of 10k, 10k and 10k with bytes 25k give two.
    while (!m_chunks.isEmpty() && (taken.isEmpty() || takenBytes + m_chunks.first().data.size() <= bytes)) {
        taken.append(m_chunks.takeFirst());
        takenBytes += taken.last().data.size();
    }
    m_bytes -= takenBytes;
    return taken;
}

QList<AudioChunk> PendingAudioBuffer::takeOverflow()
{
    m_overflowBytes = 0;
    return std::exchange(m_overflow, {});
}

qsizetype PendingAudioBuffer::takeDroppedBytes()
{
    return std::exchange(m_droppedBytes, 0);
}

QString PendingAudioBuffer::durationText(qsizetype bytes)
{
    return QString::number(double(bytes) / double(kBytesPerSecond), 'f', 1) + QStringLiteral(" s");
}
