#include "backend_server.h"

#include "http_error.h"
#include "request_log.h"
#include "router.h"

#include <QElapsedTimer>
#include <QHttpServerResponder>

#include <cstdio>

namespace {

QHttpServerResponse replyTo(const Router &router, const QHttpServerRequest &request)
{
    try {
        return router.dispatch(request);
    } catch (const HttpError &error) {
        return error.response();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Request failed: %s\n", error.what());
        return HttpError(HttpError::StatusCode::InternalServerError, QStringLiteral("Internal Server Error"),
                         QStringLiteral("internal_error"))
            .response();
    }
}

// What the HTTP parser takes for an upgrade (and Qt HttpServer then hands to its WebSocket server).
bool isWebSocketUpgrade(const QHttpServerRequest &request)
{
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0
           && request.value("connection").toLower().contains("upgrade");
}

} // namespace

BackendServer::BackendServer(const Router &router, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
{
}

bool BackendServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    QElapsedTimer timer;
    timer.start();
    if (isWebSocketUpgrade(request)) {
        if (m_webSocketPath.isEmpty() || request.url().path() != m_webSocketPath)
            return false; // missingHandler answers 404
        RequestLog::write(request, 101, timer.nsecsElapsed() / 1000);
        return true; // Qt HttpServer hands the connection to its WebSocket server
    }
    const QHttpServerResponse response = replyTo(m_router, request);
    response.write(makeResponder(request, socket));
    RequestLog::write(request, int(response.statusCode()), timer.nsecsElapsed() / 1000);
    return true;
}

void BackendServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Reached only by WebSocket upgrades to unknown paths: handleRequest answers every request.
    RequestLog::write(request, 404, 0);
    HttpError::notFound(QStringLiteral("Not Found")).response().write(makeResponder(request, socket));
}
