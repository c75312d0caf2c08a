/*
 * Maps positions in the current stream, counted in bytes from its start, onto the chunks sent.
 * Each entry records its start offset, its chunk and whether it holds sound. append trims the
 * oldest entries beyond capacity and counts the unrecognised sound it drops. confirmUpTo advances
 * the recognised mark, which both that drop count and takeUnconfirmed use. captureTime and
 * sourceOf read the entries for a point or a stretch. startStream must be called for each new
 * stream, so that offsets restart at zero.
 */
#include "transcription/stream_audio_log.h"

#include "audio/audio_activity.h"
#include "transcription/pending_audio_buffer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr qint64 kBytesPerMs = PendingAudioBuffer::kBytesPerMs;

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
    m_entries.push_back({m_endBytes, chunk, AudioActivity::hasAudioActivity(chunk)});
    m_endBytes += chunk.data.size();
    m_bytes += chunk.data.size();
    // Only the part of a sounding chunk past the recognised mark counts as dropped: for a chunk at
    // 0 to 32,000 with the mark at 20,000, 12,000 bytes.
    while (m_bytes > m_capacityBytes && m_entries.size() > 1) {
        const Entry &oldest = m_entries.front();
        const qint64 end = oldest.startBytes + oldest.chunk.data.size();
        if (oldest.sounded)
            m_droppedBytes += qsizetype(std::max<qint64>(0, end - std::max(oldest.startBytes, m_confirmedBytes)));
        m_bytes -= oldest.chunk.data.size();
        m_entries.pop_front();
    }
}

qint64 StreamAudioLog::endMs() const
{
    return m_endBytes / kBytesPerMs;
}

void StreamAudioLog::confirmUpTo(qint64 streamMs)
{
    // The mark extends across sounding chunks that begin before the word end plus kWordTail. For a
    // word ending at 1000 ms (32,000 bytes), the tail reaches 44,800, so a sounding chunk at
    // 40,000 to 50,000 moves the mark to 50,000. The mark never moves back.
    qint64 confirmed = streamMs * kBytesPerMs;
    const qint64 tailEnd = confirmed + qint64(kWordTail.count()) * kBytesPerMs;
    for (const Entry &entry : m_entries) {
        if (entry.startBytes >= tailEnd)
            break;
        const qint64 end = entry.startBytes + entry.chunk.data.size();
        if (end > confirmed && entry.sounded)
            confirmed = end;
    }
    m_confirmedBytes = std::max(m_confirmedBytes, confirmed);
}

QDateTime StreamAudioLog::captureTime(qint64 streamMs) const
{
    const qint64 position = streamMs * kBytesPerMs;
    // The first chunk that ends after the point.
    const auto entry = std::find_if(m_entries.cbegin(), m_entries.cend(), [position](const Entry &candidate) {
        return candidate.startBytes + candidate.chunk.data.size() > position;
    });
    // A point past every kept chunk takes the newest time; a point before the oldest kept chunk,
    // or one in a chunk without a time, gives null.
    if (entry == m_entries.cend())
        return newestCaptureTime();
    if (position < entry->startBytes || !entry->chunk.timestamp.isValid())
        return {};
    // A chunk's time is when its last sample was captured.
    const qint64 untilEnd = entry->startBytes + entry->chunk.data.size() - position;
    // For a 6,400-byte chunk stamped T that starts at 32,000, the point 1000 ms lies 6,400 bytes
    // before its end, giving T minus 200 ms.
    return entry->chunk.timestamp.addMSecs(-untilEnd / kBytesPerMs);
}

QDateTime StreamAudioLog::newestCaptureTime() const
{
    return m_entries.empty() ? QDateTime() : m_entries.back().chunk.timestamp;
}

std::optional<AudioSource> StreamAudioLog::sourceOf(qint64 fromMs, qint64 toMs, Evidence evidence) const
{
    const qint64 from = fromMs * kBytesPerMs;
    // The end stays at least one byte past the start, so a zero-length stretch still finds the
    // chunk at its point.
    const qint64 to = std::max(toMs * kBytesPerMs, from + 1);
    // Bytes of each source inside the stretch, of all its audio and of the chunks that hold sound.
    std::array<qint64, 3> heard{};
    std::array<qint64, 3> sounded{};
    for (const Entry &entry : m_entries) {
        if (entry.startBytes >= to)
            break; // the entries are in the stream's order
        const qint64 overlap =
            std::min(to, entry.startBytes + entry.chunk.data.size()) - std::max(from, entry.startBytes);
        if (overlap <= 0)
            continue;
        // The source's enum value indexes a three-slot array; at() throws for any value beyond it.
        heard.at(std::size_t(entry.chunk.source)) += overlap;
        if (entry.sounded)
            sounded.at(std::size_t(entry.chunk.source)) += overlap;
    }
    // A silent chunk carries the source heard last, whoever speaks next.
    const bool anySound = *std::max_element(sounded.cbegin(), sounded.cend()) > 0;
    // When any source has sound, sound decides. Otherwise soundElseAudio falls back to all audio,
    // and soundOnly gives none. A tie goes to the lower source value, since max_element returns
    // the first maximum.
    const std::array<qint64, 3> &counted = anySound || evidence == Evidence::soundOnly ? sounded : heard;
    const auto most = std::max_element(counted.cbegin(), counted.cend());
    if (*most == 0)
        return std::nullopt;
    return AudioSource(most - counted.cbegin());
}

qsizetype StreamAudioLog::takeDroppedBytes()
{
    return std::exchange(m_droppedBytes, 0);
}

QList<AudioChunk> StreamAudioLog::takeUnconfirmed()
{
    QList<AudioChunk> unconfirmed;
    for (const Entry &entry : m_entries) {
        // Collection begins at the first sounding chunk at or after the mark and then includes
        // silent chunks too; a chunk straddling the mark is left out, as its start lies before it.
        if (entry.startBytes >= m_confirmedBytes
            && (!unconfirmed.isEmpty() || entry.sounded))
            unconfirmed.append(entry.chunk);
    }
    // The entries, offsets and mark are reset as for a new stream; the drop count is kept.
    startStream();
    return unconfirmed;
}
