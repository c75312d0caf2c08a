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
    const QHttpServerResponse response = replyTo(m_router, request);
    response.write(makeResponder(request, socket));
    RequestLog::write(request, int(response.statusCode()), timer.nsecsElapsed() / 1000);
    return true;
}

void BackendServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Never reached: handleRequest answers every request.
    HttpError::notFound(QStringLiteral("Not Found")).response().write(makeResponder(request, socket));
}
