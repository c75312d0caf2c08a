/*
 * Builds the status and JSON body of an error reply and the compact JSON text that what() returns;
 * the factories fix the usual status, message and code pairs.
 */
#include "http_error.h"

#include <QJsonDocument>

HttpError::HttpError(StatusCode status, const QString &message, const QString &code)
    : HttpError(status, QJsonObject{{QStringLiteral("message"), message}, {QStringLiteral("code"), code}})
{
}

// The text is made once here, so what() returns a pointer that stays valid as long as the error
// does.
HttpError::HttpError(StatusCode status, QJsonObject body)
    : m_status(status)
    , m_body(std::move(body))
    , m_what(QJsonDocument(m_body).toJson(QJsonDocument::Compact))
{
}

HttpError HttpError::unauthorized()
{
    return {StatusCode::Unauthorized, QStringLiteral("Not authenticated"), QStringLiteral("not_authenticated")};
}

HttpError HttpError::forbidden(const QString &message)
{
    return {StatusCode::Forbidden, message, QStringLiteral("forbidden")};
}

HttpError HttpError::notFound(const QString &message)
{
    return {StatusCode::NotFound, message, QStringLiteral("not_found")};
}

HttpError HttpError::badRequest(const QString &message, const QString &code)
{
    return {StatusCode::BadRequest, message, code};
}

HttpError HttpError::validation(const QJsonArray &detail)
{
    // A validation error's body holds only the detail array, with no message or code.
    return {StatusCode::UnprocessableEntity, QJsonObject{{QStringLiteral("detail"), detail}}};
}

HttpError HttpError::described(StatusCode status, const QString &message, const QString &code)
{
    return {status, QJsonObject{{QStringLiteral("detail"), message},
                                {QStringLiteral("message"), message},
                                {QStringLiteral("code"), code}}};
}

QHttpServerResponse HttpError::response() const
{
    QHttpServerResponse response(m_body, m_status);
    // A 401 tells the client to authenticate with a bearer token.
    if (m_status == StatusCode::Unauthorized)
        response.setHeader("WWW-Authenticate", "Bearer");
    return response;
}

const char *HttpError::what() const noexcept
{
    return m_what.constData();
}
