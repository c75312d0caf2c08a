#pragma once

#include "audio/audio_chunk.h"

#include <QList>

#include <algorithm>
#include <chrono>

// The audio captured while the stream is down, in capture order, until it can be sent. Holds at
// most `capacity` of audio (16 kHz mono 16-bit: 32,000 bytes a second); when a new chunk would
// exceed it, the oldest chunks go first, and how much sound was dropped is counted (silence is
// not: the capture times travel with the chunks). A buffer that overflows puts the oldest chunks
// aside instead (takeOverflow), for whoever keeps them elsewhere.
class PendingAudioBuffer
{
public:
    static constexpr qsizetype kBytesPerSecond = 32'000;
    static constexpr qsizetype kBytesPerMs = kBytesPerSecond / 1000;
    static constexpr std::chrono::seconds kDefaultCapacity{120};

    explicit PendingAudioBuffer(std::chrono::milliseconds capacity = kDefaultCapacity);

    void append(const AudioChunk &chunk);
    // Puts chunks captured before everything kept in front of it; what no longer fits is dropped
    // from the oldest end.
    void prepend(const QList<AudioChunk> &chunks);
    // Every chunk kept, oldest first; the buffer is empty afterwards (the dropped count stays).
    QList<AudioChunk> takeAll();
    // The oldest chunks that together hold at most `bytes` (at least one when any is kept).
    QList<AudioChunk> takeFront(qsizetype bytes);
    // From now on the oldest chunks beyond the bound are put aside rather than dropped.
    void setOverflows(bool overflows) { m_overflows = overflows; }
    // The chunks put aside, oldest first; none are afterwards.
    QList<AudioChunk> takeOverflow();
    qsizetype overflowBytes() const { return m_overflowBytes; }
    // Holds at least `bytes` from now on.
    void widenTo(qsizetype bytes) { m_capacityBytes = std::max(m_capacityBytes, bytes); }
    // Counts audio dropped elsewhere before it could be kept.
    void addDroppedBytes(qsizetype bytes) { m_droppedBytes += bytes; }
    // Forgets the dropped count; returns it.
    qsizetype takeDroppedBytes();

    bool isEmpty() const { return m_chunks.isEmpty(); }
    qsizetype bytes() const { return m_bytes; }
    qsizetype droppedBytes() const { return m_droppedBytes; }
    qsizetype capacityBytes() const { return m_capacityBytes; }

    // "12.3 s" for a byte count of the stream's format.
    static QString durationText(qsizetype bytes);

private:
    void dropOldestBeyondCapacity();

    qsizetype m_capacityBytes;
    QList<AudioChunk> m_chunks;
    qsizetype m_bytes = 0;
    qsizetype m_droppedBytes = 0;
    bool m_overflows = false;
    QList<AudioChunk> m_overflow;
    qsizetype m_overflowBytes = 0;
};
