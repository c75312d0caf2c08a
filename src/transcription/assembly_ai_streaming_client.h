#pragma once

#include "transcription/assembly_ai_streaming_message.h"
#include "transcription/skipped_chunk_log.h"
#include "transcription/transcription_api_service.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>

class AssemblyAIStreamingClientDelegate;
class Delay;
class WebSocketClient;

enum class AssemblyAIConnectionState { disconnected, connecting, connected };

// The conversation with the real-time speech-to-text service for one transcription chain: fetches
// a temporary key, opens the WebSocket to the streaming endpoint with it, counts as connected
// once "Begin" has arrived, sends audio only then, hands every turn to its delegate, and ends
// with "Terminate". Connecting again after the connection was lost opens a new socket with a new
// key; the reconnecting itself is the service's.
//
// Lives on the network thread of its chain with its WebSocket client; every member is called
// there and every signal is emitted there. The key fetcher is called there too (it hops to the
// backend client's thread itself).
class AssemblyAIStreamingClient : public QObject
{
    Q_OBJECT

public:
    struct StreamingConfig
    {
        int sampleRate = 16000;
    };

    // How long disconnectFromService waits for "Termination" before it closes the socket, unless
    // told otherwise.
    static constexpr std::chrono::seconds kTerminationWait{3};

    // The client does not own webSocket, delay or the delegate; webSocket and delay outlive it.
    AssemblyAIStreamingClient(WebSocketClient *webSocket, TranscriptionAPIService::KeyFetcher fetchKey, QString baseURL,
                              std::shared_ptr<Delay> delay, QObject *parent = nullptr);
    // Ends a conversation still under way (the socket closes at once).
    ~AssemblyAIStreamingClient() override;

    // The full endpoint address: the base address with the six query items in their order; none
    // when it cannot be parsed, or when its scheme is not "wss" ("ws" only to a loopback host, so
    // neither the key nor the audio travels in clear to another machine).
    static std::optional<QUrl> buildStreamingURL(const QString &baseURL, bool preferWebRTCMicMode, int sampleRate);

    AssemblyAIConnectionState connectionState() const { return m_connectionState; }
    const std::optional<QString> &sessionId() const { return m_sessionId; }
    bool isReadyForAudio() const
    {
        return m_connectionState == AssemblyAIConnectionState::connected && m_sessionId.has_value();
    }
    bool preferWebRTCMicMode() const { return m_preferWebRTCMicMode; }
    void setPreferWebRTCMicMode(bool on) { m_preferWebRTCMicMode = on; }
    void setDelegate(AssemblyAIStreamingClientDelegate *delegate) { m_delegate = delegate; }

    // Fetches a key and starts opening the socket; returns once it is being opened. Throws the key
    // fetch's error or AssemblyAIStreamingError(invalidURL), after telling the delegate.
    QCoro::Task<void> connectToService();
    // Sends one chunk as a binary frame when a session has begun; drops it otherwise (one line per
    // outage, and the count once the outage ends).
    void sendAudio(const QByteArray &data);
    // Ends the conversation: sends "Terminate", waits for "Termination" (at most terminationWait),
    // then closes the socket with 1000. An attempt without a session is closed at once. Returns
    // when the socket is closed, false when "Termination" did not come in time (also when the
    // socket closed or failed first: the last turns may be missing); never fails.
    QCoro::Task<bool> disconnectFromService(std::chrono::milliseconds terminationWait = kTerminationWait);
    // Ends a disconnect's wait for "Termination" now (its bound was shortened): the socket closes,
    // and the last turns may be missing. Nothing when no disconnect waits.
    void endTerminationWait();

    void handleTextMessage(const QString &text);

Q_SIGNALS:
    void connectionStateChanged(AssemblyAIConnectionState state);
    // The conversation has ended: "Termination" came, the socket closed or failed, or the
    // termination wait passed or was ended.
    void conversationEnded();

private:
    void setConnectionState(AssemblyAIConnectionState state);
    void failConnecting(const Error &error);
    void handleBegin(const AssemblyAIStreamingMessage::Begin &begin);
    void handleTermination(const AssemblyAIStreamingMessage::Termination &termination);
    void handleDisconnect(int closeCode, const std::optional<QString> &reason);
    void handleSocketError(const QString &description);

    WebSocketClient *m_webSocket;
    TranscriptionAPIService::KeyFetcher m_fetchKey;
    QString m_baseURL;
    std::shared_ptr<Delay> m_delay;
    StreamingConfig m_config;
    AssemblyAIConnectionState m_connectionState = AssemblyAIConnectionState::disconnected;
    AssemblyAIStreamingClientDelegate *m_delegate = nullptr;
    std::optional<QString> m_apiToken;
    std::optional<QString> m_sessionId;
    bool m_preferWebRTCMicMode = false;
    SkippedChunkLog m_skippedChunks;
    quint64 m_attempt = 0; // counts connects and disconnects, so a late key fetch opens nothing
    bool m_terminated = false; // "Termination" came since the last "Terminate"
    bool m_awaitingTermination = false; // a disconnect waits for "Termination"
};
