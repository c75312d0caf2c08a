/*
 * Serves the backend's HTTP traffic. start binds a GuardedTcpServer listener, and handleRequest
 * lets WebSocket upgrades through only at the configured path. Every other request goes through
 * the router inside one database transaction, its reply is written at once or after the test
 * delay, and it is logged with its status and elapsed microseconds. A thrown HttpError becomes its
 * own reply and what the handler wrote is committed. Any other exception is printed to stderr and
 * becomes a generic 500.
 */
#include "backend_server.h"

#include "bounded_text.h"
#include "database.h"
#include "guarded_tcp_server.h"
#include "http_error.h"
#include "request_log.h"
#include "router.h"

#include <QElapsedTimer>
#include <QHttpServerResponder>
#include <QTimer>

#include <cstdio>

namespace {

// What the HTTP parser takes for an upgrade (and Qt HttpServer then hands to its WebSocket server).
bool isWebSocketUpgrade(const QHttpServerRequest &request)
{
    // Both headers must agree: "upgrade" equals "websocket" in any case, and "connection" contains
    // "upgrade" among its tokens, as in "keep-alive, Upgrade".
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0
           && request.value("connection").toLower().contains("upgrade");
}

} // namespace

BackendServer::BackendServer(const Router &router, const Database &database, ReplyDelay replyDelay,
                             QObject *parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
    , m_database(database)
    , m_replyDelay(std::move(replyDelay))
{
}

quint16 BackendServer::start(const QHostAddress &host, quint16 port, const ConnectionLimits &limits,
                             const HostPolicy &hosts, const Clock &clock)
{
    // The listener is a child of this server; if listen fails it is deleted at once and 0 tells
    // the caller nothing is bound.
    auto *listener = new GuardedTcpServer(limits, hosts, clock, this);
    if (!listener->listen(host, port)) {
        delete listener;
        return 0;
    }
    bind(listener);
    m_listener = listener;
    // The port actually bound, so a requested port 0 returns the one the system chose.
    return listener->serverPort();
}

void BackendServer::closeExpiredConnections()
{
    // Does nothing until start has succeeded.
    if (m_listener)
        m_listener->closeExpiredConnections();
}

bool BackendServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QElapsedTimer timer;
    timer.start();
    if (isWebSocketUpgrade(request)) {
        // An empty path means acceptWebSocketsAt was never called, so every upgrade is refused.
        if (m_webSocketPath.isEmpty() || request.url().path() != m_webSocketPath)
            return false; // missingHandler answers 404
        RequestLog::write(request, 101, timer.nsecsElapsed() / 1000);
        return true; // Qt HttpServer hands the connection to its WebSocket server
    }
    QHttpServerResponse response = replyTo(request);
    const int status = int(response.statusCode());
    // Without a ReplyDelay every reply is written at once.
    const std::chrono::milliseconds delay = m_replyDelay ? m_replyDelay(request) : std::chrono::milliseconds::zero();
    if (delay > std::chrono::milliseconds::zero()) {
        // The timer goes with the socket when the client gives up first.
        auto pending = std::make_shared<std::pair<QHttpServerResponse, QHttpServerResponder>>(
            std::move(response), makeResponder(request, socket));
        QTimer::singleShot(delay, socket, [pending] { pending->first.write(std::move(pending->second)); });
    } else {
        response.write(makeResponder(request, socket));
    }
    // Logged when the reply is written or scheduled; the elapsed time excludes any delay, and the
    // status is the one already decided.
    RequestLog::write(request, status, timer.nsecsElapsed() / 1000);
    return true;
}

void BackendServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Reached only by WebSocket upgrades to unknown paths: handleRequest answers every request.
    RequestLog::write(request, 404, 0);
    HttpError::notFound(QStringLiteral("Not Found")).response().write(makeResponder(request, socket));
}

QHttpServerResponse BackendServer::replyTo(const QHttpServerRequest &request) const
{
    try {
        // An HttpError is the handler's answer: what it wrote before stays. Anything else
        // undoes the whole request.
        Database::Transaction transaction(m_database);
        try {
            // Any exception other than HttpError leaves this block without reaching a commit and
            // is caught by the outer handler.
            QHttpServerResponse response = m_router.dispatch(request);
            transaction.commit();
            return response;
        } catch (const HttpError &error) {
            transaction.commit();
            return error.response();
        }
    } catch (const std::exception &error) {
        // The message is cut to BoundedText::kLogLength for the log; the client gets only the
        // generic text and the code "internal_error".
        std::fprintf(stderr, "Request failed: %s\n",
                     qPrintable(BoundedText::cut(QString::fromUtf8(error.what()), BoundedText::kLogLength)));
        return HttpError(HttpError::StatusCode::InternalServerError, QStringLiteral("Internal Server Error"),
                         QStringLiteral("internal_error"))
            .response();
    }
}
