#pragma once

#include <QHttpServerResponse>
#include <QJsonArray>
#include <QJsonObject>

#include <exception>

// A request that ends in an error reply. Handlers throw it; the server turns it into the reply.
// Every error body but the validation one is {"message": ..., "code": ...}; a 422 carries
// {"detail": [...]} with one entry per rejected field.
class HttpError : public std::exception
{
public:
    using StatusCode = QHttpServerResponse::StatusCode;

    HttpError(StatusCode status, const QString &message, const QString &code);

    static HttpError unauthorized();
    static HttpError forbidden(const QString &message);
    static HttpError notFound(const QString &message);
    static HttpError badRequest(const QString &message, const QString &code);
    static HttpError validation(const QJsonArray &detail);
    // 507: the disk has no room for what the request would write.
    static HttpError insufficientStorage();
    // An error whose "detail" is the message as text, for clients that show that text.
    static HttpError described(StatusCode status, const QString &message, const QString &code);

    // The same error, with what its request wrote before it kept: a reply that refuses the
    // request once it has spent what may be used only once (a code, a reused refresh token's
    // sessions). Any other error undoes the request.
    HttpError keepingWrites() const;
    bool keepsWrites() const { return m_keepsWrites; }

    StatusCode status() const { return m_status; }
    const QJsonObject &body() const { return m_body; }
    QHttpServerResponse response() const;
    // The whole reply as bytes, for a connection that is closed after it: how requests are
    // answered that are refused before Qt's parser has read them.
    QByteArray closingReply() const;
    const char *what() const noexcept override;

private:
    HttpError(StatusCode status, QJsonObject body);

    StatusCode m_status;
    QJsonObject m_body;
    QByteArray m_what;
    bool m_keepsWrites = false;
};
