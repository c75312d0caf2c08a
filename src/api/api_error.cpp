/*
 * Builds APIError values, one named constructor per kind, each filling only the fields its kind
 * reads: text, cause, or status and message. It also renders any of them as a description.
 * rethrowWrapped turns whatever exception a catch (...) handler holds into an APIError and lets an
 * existing APIError through as it is.
 */
#include "api/api_error.h"

#include <exception>

APIError APIError::invalidURL(QString text)
{
    APIError error(Kind::invalidURL);
    error.m_text = std::move(text);
    return error;
}

APIError APIError::encodingError(std::shared_ptr<const Error> cause)
{
    APIError error(Kind::encodingError);
    error.m_cause = std::move(cause);
    return error;
}

APIError APIError::networkError(std::shared_ptr<const Error> cause)
{
    APIError error(Kind::networkError);
    error.m_cause = std::move(cause);
    return error;
}

APIError APIError::decodingError(std::shared_ptr<const Error> cause)
{
    APIError error(Kind::decodingError);
    error.m_cause = std::move(cause);
    return error;
}

APIError APIError::validationError(QString text)
{
    APIError error(Kind::validationError);
    error.m_text = std::move(text);
    return error;
}

APIError APIError::clientError(int statusCode, std::optional<QString> message)
{
    APIError error(Kind::clientError);
    error.m_statusCode = statusCode;
    error.m_message = std::move(message);
    return error;
}

APIError APIError::serverError(int statusCode, std::optional<QString> message)
{
    APIError error(Kind::serverError);
    error.m_statusCode = statusCode;
    error.m_message = std::move(message);
    return error;
}

APIError APIError::unexpectedStatusCode(int statusCode)
{
    APIError error(Kind::unexpectedStatusCode);
    error.m_statusCode = statusCode;
    return error;
}

APIError APIError::invalidResponse()
{
    return APIError(Kind::invalidResponse);
}

APIError APIError::unauthorized()
{
    return APIError(Kind::unauthorized);
}

APIError APIError::forbidden()
{
    return APIError(Kind::forbidden);
}

void APIError::rethrowWrapped(APIError (*wrap)(std::shared_ptr<const Error> cause))
{
    try {
        // Rethrows the exception being handled, so this must be called from inside a catch
        // handler.
        throw;
    } catch (const APIError &) {
        throw;
    } catch (const Error &error) {
        // Only the description survives; the original object is not kept as the cause.
        throw wrap(std::make_shared<UnderlyingError>(error.description()));
    } catch (const std::exception &error) {
        // what() is read as UTF-8. An exception of any other type is not caught here and leaves
        // unchanged.
        throw wrap(std::make_shared<UnderlyingError>(QString::fromUtf8(error.what())));
    }
}

QString APIError::statusText(const QString &kind) const
{
    // E.g. kind "Server error", status 500 and message "down" give "Server error (500): down";
    // without a message the result is "Server error (500)".
    const QString status = kind + QStringLiteral(" (") + QString::number(m_statusCode) + QLatin1Char(')');
    return m_message ? status + QStringLiteral(": ") + *m_message : status;
}

QString APIError::description() const
{
    // A null cause gives empty text, so a wrapped kind then ends with its prefix alone.
    const QString causeText = m_cause ? m_cause->description() : QString();
    switch (m_kind) {
    case Kind::invalidURL:
        return QStringLiteral("Invalid URL: ") + m_text;
    case Kind::encodingError:
        return QStringLiteral("Request encoding failed: ") + causeText;
    case Kind::networkError:
        return QStringLiteral("Network error: ") + causeText;
    case Kind::decodingError:
        return QStringLiteral("Response decoding failed: ") + causeText;
    case Kind::validationError:
        // Shown without a prefix: the carried text is the whole description.
        return m_text;
    case Kind::clientError:
        return statusText(QStringLiteral("Client error"));
    case Kind::serverError:
        return statusText(QStringLiteral("Server error"));
    case Kind::unexpectedStatusCode:
        return QStringLiteral("Unexpected status code: ") + QString::number(m_statusCode);
    case Kind::invalidResponse:
        return QStringLiteral("Invalid response format");
    case Kind::unauthorized:
        return QStringLiteral("Authentication required or token expired");
    case Kind::forbidden:
        return QStringLiteral("Access forbidden");
    }
    // Reached only for a value outside the enumerators, which yields an empty description.
    return QString();
}
