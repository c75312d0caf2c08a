#include "transcription/assembly_ai_service.h"

#include "app/diagnostics.h"
#include "platform/clock/clock.h"
#include "transcription/assembly_ai_streaming_client.h"

AssemblyAIService::AssemblyAIService(AssemblyAIStreamingClient *streamingClient, std::shared_ptr<const Clock> clock,
                                     QObject *parent)
    : QObject(parent)
    , m_streamingClient(streamingClient)
    , m_clock(std::move(clock))
{
    m_streamingClient->setParent(this);
    m_streamingClient->setDelegate(this);
    connect(m_streamingClient, &AssemblyAIStreamingClient::connectionStateChanged, this,
            [this](AssemblyAIConnectionState state) {
                m_isConnected = state == AssemblyAIConnectionState::connected;
                Q_EMIT isConnectedChanged(m_isConnected);
            });
}

AssemblyAIService::~AssemblyAIService()
{
    m_streamingClient->setDelegate(nullptr);
}

void AssemblyAIService::startStreaming()
{
    // Runs to its end by itself; the client prints and reports what fails.
    [](AssemblyAIStreamingClient *client) -> QCoro::Task<> {
        try {
            co_await client->connectToService();
        } catch (...) {
        }
    }(m_streamingClient);
}

QCoro::Task<void> AssemblyAIService::stopStreaming()
{
    return m_streamingClient->disconnectFromService();
}

void AssemblyAIService::handleAudioChunk(const AudioChunk &chunk)
{
    m_speakerTracker.record(chunk.source, m_clock->now());
    m_streamingClient->sendAudio(chunk.data);
}

void AssemblyAIService::setWebRTCMicMode(bool enabled)
{
    if (m_streamingClient->preferWebRTCMicMode() == enabled)
        return;
    Diagnostics::print(QStringLiteral("🎙️ AssemblyAI: WebRTC mic mode ")
                       + (enabled ? QStringLiteral("enabled") : QStringLiteral("disabled"))
                       + QStringLiteral(", will reconnect..."));
    m_streamingClient->setPreferWebRTCMicMode(enabled);
}

void AssemblyAIService::didConnect(const QString &sessionId)
{
    Diagnostics::print(QStringLiteral("✅ AssemblyAIService: Connected with session ID: ") + sessionId);
}

void AssemblyAIService::handleTurn(const AssemblyAIStreamingMessage::Turn &turn)
{
    const QDateTime now = m_clock->now();
    const QString speaker = m_speakerTracker.speakerLabel(now);
    const bool publish = turn.endOfTurn ? turn.isFormatted : !turn.transcript.isEmpty();
    if (!publish)
        return;
    TranscriptSegment segment;
    segment.id = QUuid::createUuid();
    segment.speaker = speaker;
    segment.text = turn.transcript;
    segment.isPartial = !turn.endOfTurn;
    segment.isFormatted = turn.isFormatted;
    segment.timestamp = now;
    segment.turnOrder = turn.turnOrder.value_or(0);
    segment.confidence = turn.confidence;
    segment.endOfTurn = turn.endOfTurn;
    Q_EMIT transcriptSegmentPublished(segment);
}

void AssemblyAIService::didDisconnect(int, const std::optional<QString> &reason)
{
    Diagnostics::print(QStringLiteral("🔌 AssemblyAIService: Disconnected - reason: ")
                       + reason.value_or(QStringLiteral("none")));
}

void AssemblyAIService::didEncounterError(const QString &description)
{
    Q_EMIT errorOccurred(description);
}
