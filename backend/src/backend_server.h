#pragma once

#include <QAbstractHttpServer>

#include <chrono>
#include <functional>

class Router;

// The HTTP side of the backend: hands each request to the router, turns thrown errors into
// their replies, writes the reply and logs the request.
class BackendServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    // How long to hold back the reply to a request (a test knob); zero answers at once.
    using ReplyDelay = std::function<std::chrono::milliseconds(const QHttpServerRequest &request)>;

    explicit BackendServer(const Router &router, ReplyDelay replyDelay = {}, QObject *parent = nullptr);

    // WebSocket upgrades to path are accepted and handed out through newWebSocketConnection();
    // upgrades to any other path get 404.
    void acceptWebSocketsAt(const QString &path) { m_webSocketPath = path; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    const Router &m_router;
    ReplyDelay m_replyDelay;
    QString m_webSocketPath;
};
