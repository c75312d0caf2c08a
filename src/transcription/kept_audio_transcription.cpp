#include "transcription/kept_audio_transcription.h"

#include "transcription/assembly_ai_service.h"
#include "transcription/assembly_ai_streaming_client.h"
#include "transcription/live_transcription.h"
#include "transcription/web_socket_client.h"

#include <memory>

QCoro::Task<std::optional<QList<TranscriptSegment>>> transcribeKeptAudio(QList<AudioChunk> audio,
                                                                        MeetingTranscriptionSettings settings)
{
    auto *webSocket = new WebSocketClient();
    auto *client = new AssemblyAIStreamingClient(webSocket, settings.fetchKey, settings.streamingBaseURL, settings.delay);
    webSocket->setParent(client);
    auto service = std::make_unique<AssemblyAIService>(client, settings.clock, settings.delay, settings.streamReconnect);
    auto segments = std::make_shared<QList<TranscriptSegment>>();
    auto complete = std::make_shared<bool>(true);
    QObject::connect(service.get(), &AssemblyAIService::transcriptSegmentPublished, service.get(),
                     [segments](const TranscriptSegment &segment) {
                         if (!segment.isPartial && !segment.text.trimmed().isEmpty())
                             segments->append(segment);
                     });
    QObject::connect(service.get(), &AssemblyAIService::audioDropped, service.get(),
                     [complete](qsizetype) { *complete = false; });
    service->keepAudio(audio);
    service->keepStreamOpen();
    co_await service->stopStreaming(LiveTranscription::kKeptAudioWait);
    if (!*complete)
        co_return std::nullopt;
    co_return *segments;
}
