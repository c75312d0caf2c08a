/*
 * Drives one streaming transcription conversation over a WebSocket. The constructor wires the
 * socket's signals to the handlers. connectToService fetches a key and opens the socket with it,
 * and the connection counts as ready only after a "Begin" message sets the session id. Incoming
 * text frames are decoded and dispatched by message kind, and turns go straight to the delegate.
 * disconnectFromService sends "Terminate" and waits for conversationEnded, which is emitted by
 * "Termination", a close, a socket error or endTerminationWait. m_attempt is bumped by every
 * connect and disconnect, so a key fetch that finishes late opens nothing.
 */
#include "transcription/assembly_ai_streaming_client.h"

#include "core/diagnostics.h"
#include "core/error.h"
#include "platform/clock/signal_wait.h"
#include "transcription/assembly_ai_streaming_client_delegate.h"
#include "transcription/assembly_ai_streaming_error.h"
#include "transcription/web_socket_client.h"

#include <QDateTime>
#include <QHostAddress>
#include <QJsonDocument>
#include <QPointer>
#include <QUrlQuery>

namespace {

// The host names a loopback interface: a plain "ws" connection never leaves this machine.
bool isLoopbackHost(const QString &host)
{
    // "localhost" is matched by name, ignoring case; any other name is never resolved, so only a
    // literal address can otherwise count as loopback.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

AssemblyAIStreamingClient::AssemblyAIStreamingClient(WebSocketClient *webSocket,
                                                     TranscriptionAPIService::KeyFetcher fetchKey, QString baseURL,
                                                     std::shared_ptr<Delay> delay, QObject *parent)
    : QObject(parent)
    , m_webSocket(webSocket)
    , m_fetchKey(std::move(fetchKey))
    , m_baseURL(std::move(baseURL))
    , m_delay(std::move(delay))
{
    // Every connection uses this object as context, so its handlers stop running once the client
    // is destroyed.
    connect(m_webSocket, &WebSocketClient::connectionStarted, this,
            [] { Diagnostics::print(QStringLiteral("✅ AssemblyAI: WebSocket connected, waiting for SessionBegins...")); });
    connect(m_webSocket, &WebSocketClient::textMessageReceived, this, &AssemblyAIStreamingClient::handleTextMessage);
    connect(m_webSocket, &WebSocketClient::binaryMessageReceived, this,
            [] { Diagnostics::print(QStringLiteral("⚠️ AssemblyAI: Received unexpected binary message")); });
    connect(m_webSocket, &WebSocketClient::connectionClosed, this, &AssemblyAIStreamingClient::handleDisconnect);
    connect(m_webSocket, &WebSocketClient::errorOccurred, this, &AssemblyAIStreamingClient::handleSocketError);
}

AssemblyAIStreamingClient::~AssemblyAIStreamingClient()
{
    // Cuts all signals from the socket to this client before closing, so the close cannot call
    // back into a client being destroyed.
    m_webSocket->disconnect(this);
    // Only a client that is connecting or connected has a socket that it opened or is opening.
    if (m_connectionState != AssemblyAIConnectionState::disconnected)
        m_webSocket->disconnectFromServer();
}

std::optional<QUrl> AssemblyAIStreamingClient::buildStreamingURL(const QString &baseURL, bool preferWebRTCMicMode,
                                                                 int sampleRate)
{
    // StrictMode rejects malformed input, and a string that parses but has no host, such as
    // "wss:", is refused as well.
    QUrl url(baseURL, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("wss") && !(scheme == QLatin1String("ws") && isLoopbackHost(url.host())))
        return std::nullopt;
    // A fresh query is set, so any query already in baseURL is replaced by these six items.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("sample_rate"), QString::number(sampleRate));
    query.addQueryItem(QStringLiteral("format_turns"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("speaker_labels"), QStringLiteral("true"));
    // WebRTC mic mode asks for 800 ms of silence before a confident end of turn; otherwise 400 ms
    // is used.
    query.addQueryItem(QStringLiteral("min_end_of_turn_silence_when_confident"),
                       preferWebRTCMicMode ? QStringLiteral("800") : QStringLiteral("400"));
    query.addQueryItem(QStringLiteral("enable_extra_session_information"), QStringLiteral("true"));
    query.addQueryItem(QStringLiteral("disable_partial_transcripts"), QStringLiteral("false"));
    url.setQuery(query);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

QCoro::Task<void> AssemblyAIStreamingClient::connectToService()
{
    if (m_connectionState != AssemblyAIConnectionState::disconnected) {
        Diagnostics::print(QStringLiteral("⚠️ AssemblyAI: Already connected or connecting"));
        co_return;
    }
    // The attempt number is captured before the await; a disconnect or another connect meanwhile
    // increments m_attempt, and the check after the await detects this.
    const quint64 attempt = ++m_attempt;
    setConnectionState(AssemblyAIConnectionState::connecting);
    Diagnostics::print(QStringLiteral("🔑 AssemblyAI: Fetching API token from backend..."));

    // The QPointer becomes null if the client is destroyed while the coroutine is suspended, which
    // is the only way to tell after resuming.
    QPointer<AssemblyAIStreamingClient> self(this);
    // The fetch's exception is held instead of propagating, so an abandoned attempt ends quietly
    // without telling the delegate or throwing.
    std::exception_ptr failure;
    QString key;
    try {
        key = co_await m_fetchKey();
    } catch (...) {
        failure = std::current_exception();
    }
    // Abandoned meanwhile (disconnected or gone): nothing is opened.
    if (!self || m_attempt != attempt)
        co_return;
    if (failure) {
        // Rethrowing sorts the failure: an Error is reported with its own description and rethrown
        // unchanged, while anything else becomes tokenFetchFailed.
        try {
            std::rethrow_exception(failure);
        } catch (const Error &error) {
            failConnecting(error);
            throw;
        } catch (...) {
            const AssemblyAIStreamingError fetchFailed(AssemblyAIStreamingError::Kind::tokenFetchFailed);
            failConnecting(fetchFailed);
            throw fetchFailed;
        }
    }
    m_apiToken = key;

    // The URL is built only once the key has arrived, from the mic mode and sample rate current at
    // that moment.
    const std::optional<QUrl> url = buildStreamingURL(m_baseURL, m_preferWebRTCMicMode, m_config.sampleRate);
    if (!url) {
        const AssemblyAIStreamingError invalid(AssemblyAIStreamingError::Kind::invalidURL);
        failConnecting(invalid);
        throw invalid;
    }
    Diagnostics::print(QStringLiteral("🔌 AssemblyAI: Connecting to streaming service..."));
    // The socket of a connection that was lost is released before a new one opens.
    if (m_webSocket->hasConnection())
        m_webSocket->disconnectFromServer(QWebSocketProtocol::CloseCodeAbnormalDisconnection);
    // The key is sent in an Authorization header, not in the URL. The state stays connecting until
    // "Begin", and the coroutine returns as soon as opening starts.
    m_webSocket->connectToServer(*url, {{QByteArrayLiteral("Authorization"), m_apiToken.value_or(QString()).toUtf8()}});
}

void AssemblyAIStreamingClient::failConnecting(const Error &error)
{
    // Returning to disconnected lets connectToService be called again after a failure.
    setConnectionState(AssemblyAIConnectionState::disconnected);
    Diagnostics::print(QStringLiteral("🔴 AssemblyAI: Connection failed: ") + error.description());
    if (m_delegate)
        m_delegate->didEncounterError(error.description());
}

void AssemblyAIStreamingClient::sendAudio(const QByteArray &data)
{
    // Before "Begin" and after any close, chunks are dropped rather than queued; m_skippedChunks
    // only counts and logs the drops.
    if (!isReadyForAudio()) {
        m_skippedChunks.skipped();
        return;
    }
    m_webSocket->sendBinary(data);
}

QCoro::Task<bool> AssemblyAIStreamingClient::disconnectFromService(std::chrono::milliseconds terminationWait)
{
    // With nothing to end, the call reports success at once.
    if (m_connectionState == AssemblyAIConnectionState::disconnected)
        co_return true;
    Diagnostics::print(QStringLiteral("🔌 AssemblyAI: Disconnecting..."));
    // No more audio will be sent, so any current run of dropped chunks is closed here, as a
    // "Begin" would close it.
    m_skippedChunks.outageEnded();
    // Bumping the attempt makes a connectToService still awaiting its key return without opening a
    // socket.
    ++m_attempt;
    // "Terminate" is sent only on an open socket with a begun session; otherwise the socket is
    // closed below without waiting.
    const bool hasSession = m_sessionId.has_value() && m_webSocket->isConnected();
    // Cleared before "Terminate" is sent, so only a "Termination" that arrives from here on can
    // set it.
    m_terminated = false;
    if (hasSession)
        m_webSocket->sendText(QString::fromUtf8(
            QJsonDocument(QJsonObject{{QStringLiteral("type"), QStringLiteral("Terminate")}}).toJson(QJsonDocument::Compact)));
    // The state drops before the wait, so sendAudio drops chunks while "Termination" is awaited.
    setConnectionState(AssemblyAIConnectionState::disconnected);
    m_sessionId.reset();
    m_apiToken.reset();

    QPointer<AssemblyAIStreamingClient> self(this);
    bool ended = true;
    if (hasSession) {
        // The last turns of the meeting arrive before "Termination".
        m_awaitingTermination = true;
        // The result is false when the delay passes first; conversationEnded before that gives
        // true.
        ended = co_await waitForSignalOrDelay(this, &AssemblyAIStreamingClient::conversationEnded, m_delay,
                                              terminationWait);
        // If the client was destroyed during the wait, no member may be touched, and false reports
        // the end as unconfirmed.
        if (!self)
            co_return false;
        m_awaitingTermination = false;
        if (!ended)
            Diagnostics::print(
                QStringLiteral("⚠️ AssemblyAI: No Termination within %1 s, closing: the last turns may be missing")
                    .arg(double(terminationWait.count()) / 1000.0));
        else if (!m_terminated)
            Diagnostics::print(
                QStringLiteral("⚠️ AssemblyAI: Stream closed before Termination: the last turns may be missing"));
        // A close or socket error also emits conversationEnded, so the wait ending does not prove
        // "Termination" came; m_terminated decides the result.
        ended = m_terminated;
    }
    // Close code 1000 is used on every path, including when the server has already closed.
    m_webSocket->disconnectFromServer(QWebSocketProtocol::CloseCodeNormal);
    co_return ended;
}

void AssemblyAIStreamingClient::endTerminationWait()
{
    // Emitting wakes the waiting disconnect early; outside a wait nothing is emitted, so listeners
    // never see a spurious end.
    if (m_awaitingTermination)
        Q_EMIT conversationEnded();
}

void AssemblyAIStreamingClient::handleTextMessage(const QString &text)
{
    // A frame that is not a JSON object is logged and dropped, and the connection stays open.
    const std::optional<QJsonObject> object = AssemblyAIStreamingMessage::decodeFrame(text);
    if (!object) {
        Diagnostics::print(QStringLiteral("⚠️ AssemblyAI: Failed to parse JSON message"));
        return;
    }
    const AssemblyAIStreamingMessage::Message message = AssemblyAIStreamingMessage::parse(*object);
    // Unknown is the only alternative left after the three checks, so the std::get below cannot
    // throw.
    if (const auto *begin = std::get_if<AssemblyAIStreamingMessage::Begin>(&message)) {
        handleBegin(*begin);
    } else if (const auto *turn = std::get_if<AssemblyAIStreamingMessage::Turn>(&message)) {
        if (m_delegate)
            m_delegate->handleTurn(*turn);
    } else if (const auto *termination = std::get_if<AssemblyAIStreamingMessage::Termination>(&message)) {
        handleTermination(*termination);
    } else {
        const auto &unknown = std::get<AssemblyAIStreamingMessage::Unknown>(message);
        Diagnostics::print(QStringLiteral("⚠️ AssemblyAI: Unknown message type: ")
                           + QString::fromUtf8(QJsonDocument(unknown.object).toJson(QJsonDocument::Compact)));
    }
}

void AssemblyAIStreamingClient::handleBegin(const AssemblyAIStreamingMessage::Begin &begin)
{
    // The session id is set before the state change, so isReadyForAudio is already true when
    // connectionStateChanged(connected) reaches listeners.
    m_sessionId = begin.sessionId;
    m_skippedChunks.outageEnded();
    Diagnostics::print(QStringLiteral("✅ AssemblyAI: Session began - ID: ") + begin.sessionId);
    if (begin.expiresAt)
        Diagnostics::print(QStringLiteral("   Expires at: ")
                           + QDateTime::fromMSecsSinceEpoch(*begin.expiresAt, Qt::UTC).toString(Qt::ISODate));
    // Ready for audio from here: audio kept during an outage goes out before any new chunk.
    setConnectionState(AssemblyAIConnectionState::connected);
    if (m_delegate)
        m_delegate->didConnect(begin.sessionId);
}

void AssemblyAIStreamingClient::handleTermination(const AssemblyAIStreamingMessage::Termination &termination)
{
    Diagnostics::print(QStringLiteral("🔌 AssemblyAI: Session terminated"));
    if (termination.audioDurationSeconds)
        Diagnostics::print(QStringLiteral("   Audio duration: ") + QString::number(*termination.audioDurationSeconds)
                           + QStringLiteral("s"));
    // "Termination" only drops the state here; closing the socket is left to
    // disconnectFromService.
    setConnectionState(AssemblyAIConnectionState::disconnected);
    m_sessionId.reset();
    m_terminated = true;
    // This wakes a disconnect waiting for "Termination"; with no waiter, it only informs other
    // listeners.
    Q_EMIT conversationEnded();
}

void AssemblyAIStreamingClient::handleDisconnect(int closeCode, const std::optional<QString> &reason)
{
    Diagnostics::print(QStringLiteral("🔌 AssemblyAI: Disconnected - code: ") + QString::number(closeCode)
                       + QStringLiteral(", reason: ") + reason.value_or(QStringLiteral("none")));
    // Clearing the session means a later connection is not ready for audio until its own "Begin".
    setConnectionState(AssemblyAIConnectionState::disconnected);
    m_sessionId.reset();
    if (m_delegate)
        m_delegate->didDisconnect(closeCode, reason);
    // A close during a disconnect's wait ends the wait early, and because m_terminated stays
    // false, that disconnect returns false.
    Q_EMIT conversationEnded();
}

void AssemblyAIStreamingClient::handleSocketError(const QString &description)
{
    Diagnostics::print(QStringLiteral("🔴 AssemblyAI: WebSocket error: ") + description);
    setConnectionState(AssemblyAIConnectionState::disconnected);
    // The lost connection's session is gone: a connection opened later has none until its "Begin".
    m_sessionId.reset();
    if (m_delegate)
        m_delegate->didEncounterError(description);
    // Like a close, a socket error ends any pending termination wait, and the disconnect then
    // reports false.
    Q_EMIT conversationEnded();
}

void AssemblyAIStreamingClient::setConnectionState(AssemblyAIConnectionState state)
{
    // The signal is emitted even when the state does not change, for example on a repeated
    // disconnected.
    m_connectionState = state;
    Q_EMIT connectionStateChanged(state);
}

#include "moc_assembly_ai_streaming_client.cpp"
