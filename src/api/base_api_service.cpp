/*
 * Builds backend requests, sends them and maps their replies onto APIError. makeRequest sets the
 * address, time-out, redirect and cache policy, the headers and, when required, the authorisation
 * value. transfer sends a request through the network manager, waits for the whole reply and
 * throws NetworkFailure when the transport fails. exchange reads the status, retries a 401 once
 * with renewed tokens and maps other failures to APIError kinds, so every exception leaving it is
 * an APIError. Failure bodies are printed redacted through Diagnostics.
 */
#include "api/base_api_service.h"

#include "api/api_error_response.h"
#include "api/redaction.h"
#include "api/validation_log.h"
#include "core/diagnostics.h"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

namespace {

const QByteArray kAuthorizationHeader = QByteArrayLiteral("Authorization");

// Qt sets QNetworkReply::error() for 4xx and 5xx replies too; these codes are the ones that mean
// the transport itself failed (connection, time-out, cancellation, TLS, proxy, broken framing).
// Qt files a 407 reply under the proxy errors, but it is a client error like any other 4xx reply.
bool isTransportFailure(QNetworkReply::NetworkError error)
{
    // 407's code lies inside the 1..199 range of transport codes, so it is ruled out before the
    // range test.
    if (error == QNetworkReply::ProxyAuthenticationRequiredError)
        return false;
    const int code = int(error);
    // Qt's content (201..299) and server (401..499) codes stand for HTTP replies, so those are
    // left to the status table in exchange.
    return (code >= 1 && code <= 199) || error == QNetworkReply::ProtocolUnknownError
        || error == QNetworkReply::ProtocolFailure;
}

std::optional<QString> errorMessage(const QByteArray &body)
{
    try {
        // Only the message is kept. A body that does not decode as an error body gives none, and
        // the description then names just the kind and status.
        return JsonReader::parse(body).decode<APIErrorResponse>().message;
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

struct ReplyDeleter
{
    void operator()(QNetworkReply *reply) const
    {
        // Deletion is deferred to the event loop instead of happening inside the coroutine frame.
        if (reply)
            reply->deleteLater();
    }
};

} // namespace

BaseAPIService::BaseAPIService(QNetworkAccessManager &network, QString baseURL)
    : m_baseURL(std::move(baseURL))
    , m_session(network)
{
}

BaseAPIService::~BaseAPIService() = default;

AuthorizationSource *BaseAPIService::authManager()
{
    // Looked up on first need and cached, so a source registered after this service was built is
    // still found. A null result is looked up again next time.
    if (!m_authManager)
        m_authManager = AuthorizationSource::shared();
    return m_authManager;
}

APIRequest BaseAPIService::makeRequest(const QByteArray &method, const QString &path, Authorization authorization)
{
    // The path is appended to the base as text. An invalid result reports the path alone, not the
    // whole address.
    const QUrl url(m_baseURL + path, QUrl::StrictMode);
    if (!url.isValid())
        throw APIError::invalidURL(path);

    APIRequest request;
    request.method = method;
    request.request = QNetworkRequest(url);
    request.request.setTransferTimeout(kRequestTimeoutMilliseconds);
    // Redirects are not followed, so a 3xx reply reaches the status table and ends as
    // unexpectedStatusCode.
    request.request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.request.setRawHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
    request.request.setRawHeader(QByteArrayLiteral("User-Agent"), QByteArrayLiteral("Verbalo-macOS/1.0"));

    if (authorization == Authorization::required) {
        AuthorizationSource *source = authManager();
        const std::optional<QString> value = source ? source->authorizationHeader() : std::nullopt;
        // No source or no tokens fails before anything is sent.
        if (!value)
            throw APIError::unauthorized();
        request.request.setRawHeader(kAuthorizationHeader, value->toUtf8());
    }
    return request;
}

QString BaseAPIService::percentEncoded(const QString &text, const QString &invalidText)
{
    // Malformed UTF-16, such as a lone surrogate, cannot be encoded. It is reported with the
    // caller's invalidText rather than the input.
    if (!QStringView(text).isValidUtf16())
        throw APIError::invalidURL(invalidText);
    // Everything but unreserved characters is escaped, so a '/' in the text cannot add path
    // segments.
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString BaseAPIService::percentEncodedPathSegment(const QString &text, const QString &invalidText)
{
    // "." and ".." come through encoding unchanged yet would move within the path, so they are
    // refused.
    if (text == QLatin1String(".") || text == QLatin1String(".."))
        throw APIError::invalidURL(invalidText);
    return percentEncoded(text, invalidText);
}

void BaseAPIService::reportDecodingFailure(const APIRequest &request, const QByteArray &body)
{
    // The raw body is printed only when it is valid UTF-8, and then only redacted.
    if (const std::optional<QString> text = utf8Text(body)) {
        Diagnostics::print(QStringLiteral("🔎 Decoding failed for ") + requestSummary(request));
        Diagnostics::print(QStringLiteral("   Raw response: ") + Redaction::redact(*text));
    } else {
        Diagnostics::print(QStringLiteral("🔎 Decoding failed and raw response was not valid UTF-8"));
    }
}

QCoro::Task<BaseAPIService::HttpReply> BaseAPIService::transfer(APIRequest request)
{
    // 1. Send and wait for the whole reply.
    QNetworkReply *started = nullptr;
    if (request.stream) {
        // The stream is rewound before every send, because a retry reuses the same shared device.
        if (!request.stream->reset())
            throw UnderlyingError(QStringLiteral("The upload could not start again: ") + request.stream->errorString());
        // A stream goes out only as PUT or POST; any other method with a stream is posted.
        started = request.method == "PUT" ? m_session.put(request.request, request.stream.get())
                                          : m_session.post(request.request, request.stream.get());
    } else if (request.method == "GET")
        started = m_session.get(request.request);
    else if (request.method == "DELETE" && !request.body)
        started = m_session.deleteResource(request.request);
    else if (request.method == "POST")
        started = m_session.post(request.request, request.body.value_or(QByteArray()));
    else if (request.method == "PUT")
        started = m_session.put(request.request, request.body.value_or(QByteArray()));
    else
        started = m_session.sendCustomRequest(request.request, request.method, request.body.value_or(QByteArray()));
    // Owns the reply so it is deleted whichever way this coroutine ends.
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(started);
    // Notices if the reply is destroyed while the coroutine waits for it.
    QPointer<QNetworkReply> guard(started);
    if (!reply->isFinished())
        co_await qCoro(started).waitForFinished();
    if (!guard) {
        (void)reply.release(); // destroyed with its manager
        throw NetworkFailure(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"));
    }

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    // An error with no HTTP status means no reply arrived, so it also counts as a transport
    // failure.
    if (isTransportFailure(error) || (!statusAttribute.isValid() && error != QNetworkReply::NoError))
        throw NetworkFailure(error, reply->errorString());
    // 2. Not an HTTP response.
    if (!statusAttribute.isValid())
        throw APIError::invalidResponse();
    // The body is read whole.
    co_return HttpReply{statusAttribute.toInt(), reply->readAll()};
}

QCoro::Task<BaseAPIService::ExchangeResult> BaseAPIService::exchange(APIRequest request, bool isRetry)
{
    try {
        HttpReply reply;
        try {
            // A transport failure becomes networkError with the failure as its cause. Anything
            // else reaches the outer handler.
            reply = co_await transfer(request);
        } catch (const NetworkFailure &failure) {
            throw APIError::networkError(std::make_shared<NetworkFailure>(failure));
        }
        const int status = reply.status;
        const QByteArray &body = reply.body;

        // 3. The status table.
        if (status >= 200 && status <= 299)
            co_return ExchangeResult{std::move(request), body};

        if (status == 401) {
            // A second 401, or a 401 to a request sent without authorisation, is not retried, so a
            // call is retried at most once.
            if (isRetry || !request.hasHeader(kAuthorizationHeader))
                throw APIError::unauthorized();
            AuthorizationSource *source = authManager();
            if (source)
                co_await source->refreshTokensIfNeeded();
            const std::optional<QString> value = source ? source->authorizationHeader() : std::nullopt;
            if (!value)
                throw APIError::unauthorized();
            // The copy keeps the method, the body and the shared stream; only the authorisation
            // header is replaced.
            APIRequest retry = request;
            retry.request.setRawHeader(kAuthorizationHeader, value->toUtf8());
            co_return co_await exchange(std::move(retry), true);
        }

        if (status == 403)
            throw APIError::forbidden();

        if (status == 422) {
            // The body goes to the validation log, and the error carries a fixed text rather than
            // the backend's.
            logValidationError(body, request);
            throw APIError::validationError(QStringLiteral("Request validation failed"));
        }

        if (status >= 400 && status <= 499) {
            // E.g. 404 with {"message":"Not found"} gives clientError(404, "Not found"), described
            // as "Client error (404): Not found".
            const std::optional<QString> message = errorMessage(body);
            Diagnostics::print(QStringLiteral("🔎 Error Message: ") + message.value_or(QStringLiteral("No error message")));
            if (const std::optional<QString> text = utf8Text(body))
                Diagnostics::print(QStringLiteral("   📥 Response: ") + Redaction::redact(*text));
            throw APIError::clientError(status, message);
        }

        if (status >= 500 && status <= 599)
            throw APIError::serverError(status, errorMessage(body));

        // Anything else, such as 1xx or 3xx replies, lands here.
        throw APIError::unexpectedStatusCode(status);
    } catch (...) {
        // An APIError leaves unchanged. Anything else becomes networkError; e.g. the
        // UnderlyingError thrown when a stream cannot rewind.
        APIError::rethrowWrapped(&APIError::networkError);
    }
}
