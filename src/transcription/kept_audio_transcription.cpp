/*
 * Sends kept audio through a fresh streaming service for each slice, one after another, reading
 * each slice just before its stream runs, and gathers the finished non-empty turns of all slices
 * in order. A slice counts only when its stop reports that everything was recognised and no audio
 * was dropped. One failed slice, or a file that changed under the reader, gives nothing at all,
 * and the turns already gathered are discarded.
 */
#include "transcription/kept_audio_transcription.h"

#include "core/diagnostics.h"
#include "transcription/assembly_ai_service.h"
#include "transcription/live_transcription.h"
#include "transcription/pending_audio_buffer.h"

#include <memory>

namespace {

// One stream for at most what a live stream keeps through an outage (the backend's queue holds
// no more); none when not all of it could be sent or "Termination" did not say it was all recognised.
QCoro::Task<std::optional<QList<TranscriptSegment>>> transcribeSlice(QList<AudioChunk> audio,
                                                                     MeetingTranscriptionSettings settings)
{
    auto service = makeStreamingService(settings);
    // Shared pointers let the lambdas write results that the coroutine reads after the stop; the
    // service is the connections' context.
    auto segments = std::make_shared<QList<TranscriptSegment>>();
    auto complete = std::make_shared<bool>(true);
    QObject::connect(service.get(), &AssemblyAIService::transcriptSegmentPublished, service.get(),
                     [segments](const TranscriptSegment &segment) {
                         // Partial turns and blank finished turns are left out.
                         if (!segment.isPartial && !segment.text.trimmed().isEmpty())
                             segments->append(segment);
                     });
    QObject::connect(service.get(), &AssemblyAIService::audioDropped, service.get(),
                     [complete](qsizetype) { *complete = false; });
    service->keepAudio(audio);
    service->keepStreamOpen();
    const bool recognised = co_await service->stopStreaming(LiveTranscription::kKeptAudioWait);
    if (!recognised || !*complete)
        co_return std::nullopt;
    co_return *segments;
}

} // namespace

QCoro::Task<std::optional<QList<TranscriptSegment>>> transcribeKeptAudio(KeptAudioReader audio,
                                                                         MeetingTranscriptionSettings settings)
{
    // Each slice is at most a default PendingAudioBuffer's capacity.
    const qsizetype sliceBytes = PendingAudioBuffer().capacityBytes();
    QList<TranscriptSegment> lines;
    while (!audio.atEnd()) {
        QList<AudioChunk> slice = audio.next(sliceBytes);
        // A short read still returns the chunks before it, so failure is checked before they are
        // sent.
        if (audio.failed()) {
            Diagnostics::print(QStringLiteral("⚠️ Kept audio: its file changed while it was read"));
            co_return std::nullopt;
        }
        // The size is counted before the slice is moved, for the warning below.
        qsizetype bytes = 0;
        for (const AudioChunk &chunk : std::as_const(slice))
            bytes += chunk.data.size();
        const std::optional<QList<TranscriptSegment>> heard = co_await transcribeSlice(std::move(slice), settings);
        if (!heard) {
            Diagnostics::print(QStringLiteral("⚠️ Kept audio: a stream could not take %1 of it")
                                   .arg(PendingAudioBuffer::durationText(bytes)));
            co_return std::nullopt;
        }
        lines.append(*heard);
    }
    co_return lines;
}
