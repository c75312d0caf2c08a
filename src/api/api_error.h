#pragma once

#include "core/error.h"

#include <QNetworkReply>
#include <QString>

#include <memory>
#include <optional>

// A failure of the transport (the platform's error of a request that got no usable reply):
// the cause that APIError::networkError carries. Its description is Qt's own error text.
class NetworkFailure final : public Error
{
public:
    NetworkFailure(QNetworkReply::NetworkError code, QString text)
        : m_code(code)
        , m_text(std::move(text))
    {
    }
    QNetworkReply::NetworkError code() const { return m_code; }
    QString description() const override { return m_text; }

private:
    QNetworkReply::NetworkError m_code;
    QString m_text;
};

// Any other error wrapped by the request core (an exception that is not an Error).
class UnderlyingError final : public Error
{
public:
    explicit UnderlyingError(QString text)
        : m_text(std::move(text))
    {
    }
    QString description() const override { return m_text; }

private:
    QString m_text;
};

// The one error of every backend call.
class APIError final : public Error
{
public:
    enum class Kind {
        invalidURL,
        encodingError,
        networkError,
        decodingError,
        validationError,
        clientError,
        serverError,
        unexpectedStatusCode,
        invalidResponse,
        unauthorized,
        forbidden,
    };

    static APIError invalidURL(QString text);
    static APIError encodingError(std::shared_ptr<const Error> cause);
    static APIError networkError(std::shared_ptr<const Error> cause);
    static APIError decodingError(std::shared_ptr<const Error> cause);
    static APIError validationError(QString text);
    // A failure answered without a message of its own carries none: its description names the
    // kind and the status once ("Server error (500)"), not the kind again as the message.
    static APIError clientError(int statusCode, std::optional<QString> message);
    static APIError serverError(int statusCode, std::optional<QString> message);
    static APIError unexpectedStatusCode(int statusCode);
    static APIError invalidResponse();
    static APIError unauthorized();
    static APIError forbidden();

    // For a catch (...) handler: rethrows the exception being handled, an APIError unchanged, any
    // other Error or standard exception as `wrap` (such as networkError) carrying its text.
    [[noreturn]] static void rethrowWrapped(APIError (*wrap)(std::shared_ptr<const Error> cause));

    Kind kind() const { return m_kind; }
    // invalidURL, validationError: the text carried.
    const QString &text() const { return m_text; }
    // clientError, serverError: the message carried, if the backend gave one.
    const std::optional<QString> &message() const { return m_message; }
    // clientError, serverError, unexpectedStatusCode; 0 otherwise.
    int statusCode() const { return m_statusCode; }
    // encodingError, networkError, decodingError: the cause; null otherwise.
    const std::shared_ptr<const Error> &cause() const { return m_cause; }

    QString description() const override;

private:
    // "<kind> (<status>)", and ": " with the message when there is one.
    QString statusText(const QString &kind) const;

    explicit APIError(Kind kind)
        : m_kind(kind)
    {
    }

    Kind m_kind;
    QString m_text;
    std::optional<QString> m_message;
    int m_statusCode = 0;
    std::shared_ptr<const Error> m_cause;
};
