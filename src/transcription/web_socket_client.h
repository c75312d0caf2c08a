#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketProtocol>

#include <chrono>
#include <optional>

// One WebSocket connection to a given address with given headers: every received frame goes
// out as a signal, binary and text frames go in, and a close code ends it. Once open, a peer that
// has sent nothing for kPingAfter is pinged, and one that has sent nothing, not even the answer to
// a ping, for kSilenceBound counts as lost (a frozen or unreachable server): the connection fails
// as if it had dropped. Knows nothing about speech-to-text; the streaming client drives it.
//
// Lives on the network thread of its transcription chain with its owner; every member is
// called there and every signal is emitted there.
//
// The connection: connectToServer starts it (isConnected() is true at once, before the opening
// handshake); it stays until disconnectFromServer, also after the peer closed it or it failed
// (isConnected() false, hasConnection() true), and while it stays a new connectToServer is
// refused. disconnectFromServer closes the socket with the code (the peer's answer is awaited in
// the background) and emits nothing.
class WebSocketClient : public QObject
{
    Q_OBJECT

public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static constexpr std::chrono::seconds kPingAfter{1};
    static constexpr std::chrono::seconds kSilenceBound{5};
    static constexpr std::chrono::milliseconds kLivenessCheck{250};

    explicit WebSocketClient(QObject *parent = nullptr);
    // Closes a connection still there with 1000.
    ~WebSocketClient() override;

    bool isConnected() const { return m_isConnected; }
    bool hasConnection() const { return m_socket != nullptr; }

    void connectToServer(const QUrl &url, const Headers &headers);
    // One binary frame; dropped with a line when there is no connection.
    void sendBinary(const QByteArray &data);
    // One text frame; dropped with a line when there is no connection.
    void sendText(const QString &text);
    void disconnectFromServer(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal,
                              const QString &reason = {});

Q_SIGNALS:
    // connectToServer has started the connection (emitted even when the handshake fails later).
    void connectionStarted();
    void textMessageReceived(const QString &text);
    void binaryMessageReceived(const QByteArray &data);
    // The connection closed (by the peer, or after a failure) with this code and reason.
    void connectionClosed(int closeCode, const std::optional<QString> &reason);
    // Receiving failed while connected; the connection is over.
    void errorOccurred(const QString &description);

private:
    void handleOpened();
    void handleClosed();
    void handleFailure();
    void fail(const QString &description);
    void checkLiveness();
    void heard() { m_sinceHeard.start(); }
    void stopPinging();

    QPointer<QWebSocket> m_socket;
    bool m_isConnected = false;
    bool m_isOpen = false;   // the opening handshake has finished
    bool m_hasFailed = false; // a failure was reported: the close that follows is not
    std::optional<QString> m_pendingFailure; // an error while open, judged when the socket closes
    bool m_hasClosingHandshake = false;      // the peer began closing with a close frame
    QTimer m_pingTimer;
    QElapsedTimer m_sinceHeard; // since the peer last sent anything
    QElapsedTimer m_sincePing;  // since the last ping
};
