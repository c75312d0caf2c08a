/*
 * Builds one meeting's transcription objects from a settings struct. The streaming service is made
 * first, around a new WebSocket client and streaming client. It is then handed, with the capture
 * coordinator, to a session coordinator, which the view model takes over together with the sink
 * and the clock.
 */
#include "transcription/meeting_transcription_chain.h"

#include "audio/audio_capture_coordinating.h"
#include "transcription/assembly_ai_service.h"
#include "transcription/assembly_ai_streaming_client.h"
#include "transcription/meeting_transcription_view_model.h"
#include "transcription/web_socket_client.h"

std::unique_ptr<AssemblyAIService> makeStreamingService(const MeetingTranscriptionSettings &settings)
{
    auto *webSocket = new WebSocketClient();
    auto *streamingClient =
        new AssemblyAIStreamingClient(webSocket, settings.fetchKey, settings.streamingBaseURL, settings.delay);
    // Parenting the WebSocket client to the streaming client ties its lifetime to that client
    // under Qt's object ownership.
    webSocket->setParent(streamingClient);
    return std::make_unique<AssemblyAIService>(streamingClient, settings.clock, settings.delay, settings.streamReconnect);
}

std::unique_ptr<MeetingTranscriptionViewModel>
makeMeetingTranscription(std::unique_ptr<AudioCaptureCoordinating> captureCoordinator,
                         const MeetingTranscriptionSettings &settings, std::shared_ptr<LiveTranscriptSink> sink,
                         std::shared_ptr<AudioKeep> keep)
{
    auto service = makeStreamingService(settings);
    // The keep is attached while the service is still reachable here, before it moves into the
    // coordinator.
    service->setAudioKeep(std::move(keep));
    auto coordinator = std::make_unique<TranscriptionSessionCoordinator>(
        std::move(captureCoordinator), std::move(service), settings.delay, settings.connectTimeout,
        settings.captureRestart);
    return std::make_unique<MeetingTranscriptionViewModel>(std::move(coordinator), std::move(sink), settings.clock);
}
