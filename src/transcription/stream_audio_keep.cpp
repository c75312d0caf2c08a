/*
 * Writes audio from the outage buffer, or the stream's unrecognised tail, to an optional on-disk
 * keep and logs each write. Each method returns the bytes it failed to write. It returns zero when
 * the write succeeded, or when there is no keep or nothing to write, so the caller can count the
 * returned bytes as dropped.
 */
#include "transcription/stream_audio_keep.h"

#include "core/diagnostics.h"
#include "transcription/audio_keep.h"

#include <utility>

StreamAudioKeep::StreamAudioKeep(std::shared_ptr<AudioKeep> keep)
    : m_keep(std::move(keep))
{
}

qsizetype StreamAudioKeep::spillOverflow(PendingAudioBuffer &pending, bool all)
{
    // Without all, overflow below kSpillBytes (160,000 bytes, 5 s) waits, so the disk is written
    // in batches.
    if (!m_keep || pending.overflowBytes() == 0 || (!all && pending.overflowBytes() < kSpillBytes))
        return 0;
    // The size is read before takeOverflow resets it; the chunks leave the buffer even when the
    // append fails, and their size is returned.
    const qsizetype bytes = pending.overflowBytes();
    if (!m_keep->append(pending.takeOverflow()))
        return bytes;
    // exchange returns the old flag, so the notice prints on the first successful spill only.
    if (!std::exchange(m_spilled, true))
        Diagnostics::print(QStringLiteral("💾 AssemblyAI: Outage longer than the audio buffer, keeping the oldest "
                                          "audio on disk for the next start"));
    return 0;
}

qsizetype StreamAudioKeep::keepPending(PendingAudioBuffer &pending)
{
    if (!m_keep || pending.isEmpty())
        return 0;
    const qsizetype bytes = pending.bytes();
    if (!m_keep->append(pending.takeAll()))
        return bytes;
    Diagnostics::print(QStringLiteral("💾 AssemblyAI: Kept %1 of audio on disk for the next start")
                           .arg(PendingAudioBuffer::durationText(bytes)));
    return 0;
}

qsizetype StreamAudioKeep::keepUnrecognised(const QList<AudioChunk> &unrecognised)
{
    if (!m_keep || unrecognised.isEmpty())
        return 0;
    qsizetype bytes = 0;
    for (const AudioChunk &chunk : unrecognised)
        bytes += chunk.data.size();
    if (!m_keep->append(unrecognised)) {
        Diagnostics::print(QStringLiteral("⚠️ AssemblyAI: Stream closed before %1 of kept audio could be sent")
                               .arg(PendingAudioBuffer::durationText(bytes)));
        return bytes;
    }
    // Set only after a successful write.
    m_holdsUnrecognised = true;
    Diagnostics::print(QStringLiteral("💾 AssemblyAI: Stream closed before %1 of audio was recognised: kept on disk "
                                      "for the next start")
                           .arg(PendingAudioBuffer::durationText(bytes)));
    return 0;
}
