#include "transcription/pending_audio_buffer.h"

#include <QString>

#include <utility>

PendingAudioBuffer::PendingAudioBuffer(std::chrono::milliseconds capacity)
    : m_capacityBytes(qsizetype(capacity.count()) * kBytesPerSecond / 1000)
{
}

void PendingAudioBuffer::append(const QByteArray &chunk)
{
    if (chunk.size() > m_capacityBytes) {
        // Only its newest part fits.
        m_droppedBytes += m_bytes + chunk.size() - m_capacityBytes;
        m_chunks = {chunk.right(m_capacityBytes)};
        m_bytes = m_capacityBytes;
        return;
    }
    while (m_bytes + chunk.size() > m_capacityBytes) {
        const QByteArray oldest = m_chunks.takeFirst();
        m_bytes -= oldest.size();
        m_droppedBytes += oldest.size();
    }
    m_chunks.append(chunk);
    m_bytes += chunk.size();
}

QList<QByteArray> PendingAudioBuffer::takeAll()
{
    m_bytes = 0;
    return std::exchange(m_chunks, {});
}

qsizetype PendingAudioBuffer::takeDroppedBytes()
{
    return std::exchange(m_droppedBytes, 0);
}

QString PendingAudioBuffer::durationText(qsizetype bytes)
{
    return QString::number(double(bytes) / double(kBytesPerSecond), 'f', 1) + QStringLiteral(" s");
}
