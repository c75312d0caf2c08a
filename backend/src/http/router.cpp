/*
 * Turns route paths into anchored patterns and sends each request to the first added route whose
 * pattern and method both fit, passing it the captured segments.
 */
#include "http/router.h"

#include "wire/http_error.h"

void Router::add(Method method, const QString &path, Handler handler)
{
    // Each "{}" becomes a capture of one non-empty segment without slashes and the literal pieces
    // are escaped, so "/meeting/{}" becomes "/meeting/([^/]+)" and "/meeting/a/b" does not match.
    QStringList parts = path.split(QStringLiteral("{}"));
    for (QString &part : parts)
        part = QRegularExpression::escape(part);
    const QString pattern = QRegularExpression::anchoredPattern(parts.join(QStringLiteral("([^/]+)")));
    m_routes.push_back({method, QRegularExpression(pattern), std::move(handler)});
}

Reply Router::dispatch(const QHttpServerRequest &request) const
{
    const QString path = request.url().path();
    bool pathKnown = false;
    for (const Route &route : m_routes) {
        const QRegularExpressionMatch match = route.pattern.match(path);
        if (!match.hasMatch())
            continue;
        // A matching path is noted before the method is checked, so a path that fits only under
        // other methods answers 405 instead of 404.
        pathKnown = true;
        if (route.method != request.method())
            continue;
        QStringList segments = match.capturedTexts();
        segments.removeFirst();
        return route.handler(request, segments);
    }
    if (pathKnown)
        throw HttpError(HttpError::StatusCode::MethodNotAllowed, QStringLiteral("Method Not Allowed"),
                        QStringLiteral("method_not_allowed"));
    throw HttpError::notFound(QStringLiteral("Not Found"));
}
