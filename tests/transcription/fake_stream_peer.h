#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

// A speech-to-text stream the test plays by hand: a WebSocket server on 127.0.0.1 with a free
// port that accepts one connection at a time, keeps what the client sends, and sends or closes
// when the test says so.
class FakeStreamPeer : public QObject
{
    Q_OBJECT

public:
    FakeStreamPeer()
        : m_server(QStringLiteral("fake stream"), QWebSocketServer::NonSecureMode)
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket *socket = m_server.nextPendingConnection();
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QWebSocket::disconnected, this, [this, socket] {
                closeCodes.append(socket->closeCode());
            });
            connect(socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray &data) { binary.append(data); });
            connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString &text) {
                texts.append(text);
                if (answersTerminate && text == QLatin1String(R"({"type":"Terminate"})")) {
                    socket->sendTextMessage(QStringLiteral(R"({"type":"Termination","audio_duration_seconds":1.5})"));
                    socket->close(QWebSocketProtocol::CloseCodeNormal);
                }
            });
            authorizations.append(socket->request().rawHeader("Authorization"));
            requestUrls.append(socket->requestUrl());
            m_socket = socket;
            ++connections;
        });
    }

    // "ws://127.0.0.1:<port>/v3/ws"
    QString baseURL() const
    {
        return QStringLiteral("ws://127.0.0.1:%1/v3/ws").arg(m_server.serverPort());
    }
    bool isClientConnected() const { return m_socket && m_socket->state() == QAbstractSocket::ConnectedState; }

    void send(const QString &text)
    {
        if (m_socket)
            m_socket->sendTextMessage(text);
    }
    void sendBegin(const QString &sessionId = QStringLiteral("session-1"))
    {
        send(QStringLiteral(R"({"type":"Begin","session_id":"%1","expires_at":1800000000000})").arg(sessionId));
    }
    void close(QWebSocketProtocol::CloseCode code, const QString &reason)
    {
        if (m_socket)
            m_socket->close(code, reason);
    }
    // Drops the connection without a close frame, as a dying server would.
    void abort()
    {
        if (m_socket)
            m_socket->abort();
    }

    // Answers "Terminate" with "Termination" and a close with 1000, as the service does.
    bool answersTerminate = false;
    int connections = 0;
    QList<QByteArray> authorizations;
    QList<QUrl> requestUrls;
    QList<QByteArray> binary;
    QStringList texts;
    QList<int> closeCodes; // as each connection ended, seen from here

private:
    QWebSocketServer m_server;
    QPointer<QWebSocket> m_socket;
};
