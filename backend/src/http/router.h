#pragma once

#include "http/reply.h"

#include <QHttpServerRequest>
#include <QRegularExpression>
#include <QStringList>

#include <functional>
#include <vector>

// Finds the handler of a request by method and path. Paths are written with "{}" for one
// path segment, which the handler receives in order ("/meeting/{}"). Routes are tried in the
// order they were added, so fixed paths go before patterns that would also match them.
class Router
{
public:
    using Method = QHttpServerRequest::Method;
    using Handler = std::function<Reply(const QHttpServerRequest &request, const QStringList &segments)>;

    void add(Method method, const QString &path, Handler handler);

    // The handler's reply; throws HttpError 404 for an unknown path and 405 for a known path
    // with another method, and lets the handler's own HttpError through.
    Reply dispatch(const QHttpServerRequest &request) const;

private:
    struct Route
    {
        Method method;
        QRegularExpression pattern;
        Handler handler;
    };
    std::vector<Route> m_routes;
};
