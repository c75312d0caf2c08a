#include "transcription/meeting_transcription_chain.h"

#include "app/configuration.h"
#include "audio/audio_capture_coordinating.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "transcription/assembly_ai_service.h"
#include "transcription/assembly_ai_streaming_client.h"
#include "transcription/meeting_transcription_view_model.h"
#include "transcription/web_socket_client.h"

#include <QCoreApplication>

MeetingTranscriptionSettings MeetingTranscriptionSettings::fromConfiguration()
{
    MeetingTranscriptionSettings settings;
    settings.streamingBaseURL =
        Configuration::shared().entryForEnvironment(QStringLiteral("StreamingURLs")).value_or(QString());
    settings.fetchKey =
        TranscriptionAPIService::fetcherOnThreadOf(QCoreApplication::instance(), TranscriptionAPIService::shared());
    settings.clock = std::make_shared<SystemClock>();
    settings.delay = std::make_shared<TimerDelay>();
    return settings;
}

std::unique_ptr<MeetingTranscriptionViewModel>
makeMeetingTranscription(std::unique_ptr<AudioCaptureCoordinating> captureCoordinator,
                         const MeetingTranscriptionSettings &settings, LiveTranscriptSink *sink)
{
    auto *webSocket = new WebSocketClient();
    auto *streamingClient =
        new AssemblyAIStreamingClient(webSocket, settings.fetchKey, settings.streamingBaseURL, settings.delay);
    webSocket->setParent(streamingClient);
    auto service = std::make_unique<AssemblyAIService>(streamingClient, settings.clock);
    auto coordinator = std::make_unique<TranscriptionSessionCoordinator>(
        std::move(captureCoordinator), std::move(service), settings.delay, settings.connectTimeout);
    return std::make_unique<MeetingTranscriptionViewModel>(std::move(coordinator), sink, settings.clock);
}
