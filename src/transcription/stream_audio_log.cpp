#include "transcription/stream_audio_log.h"

#include "transcription/pending_audio_buffer.h"

#include <algorithm>

namespace {

constexpr qint64 kBytesPerMs = PendingAudioBuffer::kBytesPerSecond / 1000;

} // namespace

StreamAudioLog::StreamAudioLog(std::chrono::milliseconds capacity)
    : m_capacityBytes(qsizetype(capacity.count()) * kBytesPerMs)
{
}

void StreamAudioLog::startStream()
{
    m_entries.clear();
    m_bytes = 0;
    m_endBytes = 0;
    m_confirmedBytes = 0;
}

void StreamAudioLog::append(const AudioChunk &chunk)
{
    m_entries.push_back({m_endBytes, chunk});
    m_endBytes += chunk.data.size();
    m_bytes += chunk.data.size();
    while (m_bytes > m_capacityBytes && m_entries.size() > 1) {
        m_bytes -= m_entries.front().chunk.data.size();
        m_entries.pop_front();
    }
}

void StreamAudioLog::confirmUpTo(qint64 streamMs)
{
    m_confirmedBytes = std::max(m_confirmedBytes, streamMs * kBytesPerMs);
}

QDateTime StreamAudioLog::captureTime(qint64 streamMs) const
{
    const qint64 position = streamMs * kBytesPerMs;
    // The first chunk that ends after the point.
    const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(), [position](const Entry &candidate) {
        return candidate.startBytes + candidate.chunk.data.size() > position;
    });
    if (entry == m_entries.cend())
        return newestCaptureTime();
    if (position < entry->startBytes || !entry->chunk.timestamp.isValid())
        return {};
    // A chunk's time is when its last sample was captured.
    const qint64 untilEnd = entry->startBytes + entry->chunk.data.size() - position;
    return entry->chunk.timestamp.addMSecs(-untilEnd / kBytesPerMs);
}

QDateTime StreamAudioLog::newestCaptureTime() const
{
    return m_entries.empty() ? QDateTime() : m_entries.back().chunk.timestamp;
}

QList<AudioChunk> StreamAudioLog::takeUnconfirmed()
{
    QList<AudioChunk> unconfirmed;
    for (const Entry &entry : m_entries) {
        if (entry.startBytes >= m_confirmedBytes)
            unconfirmed.append(entry.chunk);
    }
    startStream();
    return unconfirmed;
}
