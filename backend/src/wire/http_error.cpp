/*
 * Holds an error reply as a status and a JSON body, built by named factories. It renders the reply
 * either as a QHttpServerResponse or as raw HTTP/1.1 bytes for a connection about to close. The
 * body's compact JSON is serialised once, in the constructor, and kept for what() and
 * closingReply(). m_what is declared after m_body, so it is initialised from a body that is
 * already set.
 */
#include "wire/http_error.h"

#include <QJsonDocument>

HttpError::HttpError(StatusCode status, const QString &message, const QString &code)
    : HttpError(status, QJsonObject{{QStringLiteral("message"), message}, {QStringLiteral("code"), code}})
{
}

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

HttpError HttpError::insufficientStorage()
{
    // Built through described(), so the 507 also carries its message under "detail".
    return described(StatusCode::InsufficientStorage,
                     QStringLiteral("The server's disk is too full to store this; nothing was changed"),
                     QStringLiteral("insufficient_storage"));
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
    // The only factory whose body has neither "message" nor "code".
    return {StatusCode::UnprocessableEntity, QJsonObject{{QStringLiteral("detail"), detail}}};
}

HttpError HttpError::described(StatusCode status, const QString &message, const QString &code)
{
    return {status, QJsonObject{{QStringLiteral("detail"), message},
                                {QStringLiteral("message"), message},
                                {QStringLiteral("code"), code}}};
}

HttpError HttpError::keepingWrites() const
{
    // A copy with the flag set; the error it is called on is unchanged.
    HttpError kept = *this;
    kept.m_keepsWrites = true;
    return kept;
}

QHttpServerResponse HttpError::response() const
{
    QHttpServerResponse response(m_body, m_status);
    // A 401 also carries the Bearer challenge in its header.
    if (m_status == StatusCode::Unauthorized)
        response.setHeader("WWW-Authenticate", "Bearer");
    return response;
}

QByteArray HttpError::closingReply() const
{
    // Only the statuses listed get a reason phrase; any other leaves it empty, giving a status
    // line such as "HTTP/1.1 507 " before the headers.
    const char *reason = "";
    switch (m_status) {
    case StatusCode::BadRequest: reason = "Bad Request"; break;
    case StatusCode::RequestTimeout: reason = "Request Timeout"; break;
    case StatusCode::LengthRequired: reason = "Length Required"; break;
    case StatusCode::PayloadTooLarge: reason = "Payload Too Large"; break;
    case StatusCode::MisdirectedRequest: reason = "Misdirected Request"; break;
    case StatusCode::RequestHeaderFieldsTooLarge: reason = "Request Header Fields Too Large"; break;
    case StatusCode::ServiceUnavailable: reason = "Service Unavailable"; break;
    default: break;
    }
    // Content-Length is the byte size of the compact JSON, and "Connection: close" tells the
    // client that no other response follows.
    return "HTTP/1.1 " + QByteArray::number(int(m_status)) + ' ' + reason +
           "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(m_what.size()) +
           "\r\nConnection: close\r\n\r\n" + m_what;
}

const char *HttpError::what() const noexcept
{
    return m_what.constData();
}
