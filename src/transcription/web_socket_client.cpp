#include "transcription/web_socket_client.h"

#include "core/diagnostics.h"

#include <QNetworkRequest>
#include <QWebSocket>

namespace {

// How long a closed socket may wait for the peer's answer to the close before it is dropped.
constexpr std::chrono::seconds kCloseGrace{2};

} // namespace

WebSocketClient::WebSocketClient(QObject *parent)
    : QObject(parent)
    , m_pingTimer(this)
{
    m_pingTimer.setTimerType(Qt::PreciseTimer);
    m_pingTimer.setInterval(kLivenessCheck);
    connect(&m_pingTimer, &QTimer::timeout, this, &WebSocketClient::checkLiveness);
}

WebSocketClient::~WebSocketClient()
{
    disconnectFromServer();
}

void WebSocketClient::connectToServer(const QUrl &url, const Headers &headers)
{
    if (m_socket) {
        Diagnostics::print(QStringLiteral("⚠️ WebSocket: Already connected or connecting"));
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(300'000);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    m_isOpen = false;
    m_hasFailed = false;
    m_pendingFailure.reset();
    m_hasClosingHandshake = false;
    connect(m_socket, &QWebSocket::connected, this, &WebSocketClient::handleOpened);
    connect(m_socket, &QWebSocket::aboutToClose, this, [this] { m_hasClosingHandshake = true; });
    connect(m_socket, &QWebSocket::disconnected, this, &WebSocketClient::handleClosed);
    connect(m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, &WebSocketClient::handleFailure);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &WebSocketClient::textMessageReceived);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &WebSocketClient::heard);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &WebSocketClient::heard);
    connect(m_socket, &QWebSocket::pong, this, &WebSocketClient::heard);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &WebSocketClient::binaryMessageReceived);

    // The address's query holds no secret; the key travels in a header.
    Diagnostics::print(QStringLiteral("🔌 WebSocket: Connecting to ") + url.toString());
    m_socket->open(request);
    m_isConnected = true;
    Q_EMIT connectionStarted();
}

void WebSocketClient::sendBinary(const QByteArray &data)
{
    if (!m_socket) {
        Diagnostics::print(QStringLiteral("⚠️ WebSocket: Cannot send data, not connected"));
        return;
    }
    if (m_socket->sendBinaryMessage(data) != data.size())
        Diagnostics::print(QStringLiteral("🔴 WebSocket: Error sending data: ") + m_socket->errorString());
}

void WebSocketClient::sendText(const QString &text)
{
    if (!m_socket) {
        Diagnostics::print(QStringLiteral("⚠️ WebSocket: Cannot send text, not connected"));
        return;
    }
    if (m_socket->sendTextMessage(text) != text.toUtf8().size())
        Diagnostics::print(QStringLiteral("🔴 WebSocket: Error sending text: ") + m_socket->errorString());
}

void WebSocketClient::disconnectFromServer(QWebSocketProtocol::CloseCode code, const QString &reason)
{
    if (!m_socket)
        return;
    Diagnostics::print(QStringLiteral("🔌 WebSocket: Disconnecting..."));
    stopPinging();
    m_isConnected = false;

    QWebSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    // Stays a child: a client destroyed before the close has finished takes the socket with it.
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    if (m_isOpen && socket->state() == QAbstractSocket::ConnectedState) {
        socket->close(code, reason);
        // A peer that never answers the close does not keep the connection.
        QTimer::singleShot(kCloseGrace, socket, [socket] {
            socket->abort();
            socket->deleteLater();
        });
    } else {
        // An attempt still opening is abandoned, never left to finish.
        socket->abort();
        socket->deleteLater();
    }
}

void WebSocketClient::handleOpened()
{
    m_isOpen = true;
    Diagnostics::print(QStringLiteral("✅ WebSocket: Connection opened"));
    heard();
    m_sincePing.start();
    m_pingTimer.start();
}

void WebSocketClient::handleClosed()
{
    if (m_hasFailed)
        return;
    // A connection that ended without a closing handshake (a peer that died, or one that was
    // never reached) is a failure, with the socket's own cause where it has one.
    if (!m_hasClosingHandshake) {
        if (!m_pendingFailure && m_socket->error() != QAbstractSocket::UnknownSocketError)
            m_pendingFailure = m_socket->errorString();
        fail(m_pendingFailure.value_or(QStringLiteral("The connection ended without a closing handshake")));
        return;
    }
    const int code = m_socket->closeCode();
    const QString reasonText = m_socket->closeReason();
    const std::optional<QString> reason = reasonText.isEmpty() ? std::nullopt : std::optional(reasonText);
    Diagnostics::print(QStringLiteral("🔌 WebSocket: Connection closed with code ") + QString::number(code)
                       + QStringLiteral(", reason: ") + reason.value_or(QStringLiteral("none")));
    m_isConnected = false;
    stopPinging();
    Q_EMIT connectionClosed(code, reason);
}

void WebSocketClient::handleFailure()
{
    if (!m_isConnected || m_hasFailed)
        return;
    // Once open, the socket reports how the connection ended when it is closed.
    if (m_isOpen) {
        m_pendingFailure = m_socket->errorString();
        return;
    }
    fail(m_socket->errorString());
}

void WebSocketClient::fail(const QString &description)
{
    m_hasFailed = true;
    Diagnostics::print(QStringLiteral("🔴 WebSocket: Receive error: ") + description);
    m_isConnected = false;
    stopPinging();
    Q_EMIT errorOccurred(description);
}

void WebSocketClient::checkLiveness()
{
    if (!m_socket || !m_isConnected || m_hasFailed)
        return;
    if (m_sinceHeard.hasExpired(std::chrono::milliseconds(kSilenceBound).count())) {
        fail(QStringLiteral("No answer from the server for %1 s").arg(kSilenceBound.count()));
        // Nothing a thawing server sends later reaches the conversation.
        if (m_socket)
            m_socket->abort();
        return;
    }
    if (m_sinceHeard.hasExpired(std::chrono::milliseconds(kPingAfter).count())
        && m_sincePing.hasExpired(std::chrono::milliseconds(kPingAfter).count())) {
        m_socket->ping();
        m_sincePing.start();
    }
}

void WebSocketClient::stopPinging()
{
    m_pingTimer.stop();
}

#include "moc_web_socket_client.cpp"
