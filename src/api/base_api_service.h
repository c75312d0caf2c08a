#pragma once

#include "api/api_error.h"
#include "api/api_request.h"
#include "api/authorization_source.h"
#include "api/decoding_error.h"
#include "api/empty_api_response.h"
#include "api/json_reader.h"
#include "api/json_writer.h"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QString>

#include <memory>

// The base of every backend client.
//
// A client derives from it, builds each request with makeRequest (path, method, headers,
// authorisation) and attachBody (POST and PUT), and hands it to performRequest<T>; or it calls the
// shortcuts get/post/put/deleteResource, which do exactly those steps. Every failure is an APIError.
//
//     QCoro::Task<QList<Meeting>> MeetingsAPIService::fetchUserMeetings(int limit, int offset)
//     {
//         return get<QList<Meeting>>("/meeting/user?limit=" + QString::number(limit) + ...);
//     }
//
// Reply types: anything JsonReader can decode (records with a field table, QList<T>, ...); a type that
// derives from EmptyAPIResponseRepresentable may also come from a 2xx reply without a body.
// Body types: anything JsonEncoding can write as an object or array (records with a field table,
// json_record.h); the keys go out in the table's order.
//
// Everything runs on the GUI thread; the QNetworkAccessManager is asynchronous. A client must
// outlive its requests (shared clients live for the whole process).
class BaseAPIService
{
public:
    enum class Authorization {
        required, // the request reads the authorisation value; without one it fails as unauthorized
        none,     // the six requests that never carry "Authorization"
    };

    // The configuration's apiBaseURL, read once now.
    BaseAPIService();
    // A given base address (tests, and clients pointed elsewhere).
    explicit BaseAPIService(QString baseURL);
    virtual ~BaseAPIService();
    BaseAPIService(const BaseAPIService &) = delete;
    BaseAPIService &operator=(const BaseAPIService &) = delete;

    const QString &baseURL() const { return m_baseURL; }
    QNetworkAccessManager *session() const { return m_session.get(); }
    // AuthorizationSource::shared(), obtained at the first read that finds one and then kept.
    AuthorizationSource *authManager();

    // Builds a request: the address (baseURL + path, joined verbatim), a 60-second
    // time-out, no redirect following, "Content-Type" then "User-Agent", and "Authorization" when
    // required. Throws invalidURL (with the path alone) or unauthorized; sends nothing.
    APIRequest makeRequest(const QByteArray &method, const QString &path, Authorization authorization);

    // The JSON body of a POST or PUT request ("{}" for a record without fields). Throws
    // encodingError when the body cannot be encoded.
    template<typename Body>
    static void attachBody(APIRequest &request, const Body &body)
    {
        try {
            QByteArray text = toJsonText(body);
            if (!text.startsWith('{') && !text.startsWith('['))
                throw UnderlyingError(QStringLiteral("The body is not a JSON object or array."));
            request.body = std::move(text);
        } catch (...) {
            APIError::rethrowWrapped(&APIError::encodingError);
        }
    }

    // Sends the request, judges the status, renews and retries once after a 401 to a
    // request that carried "Authorization", and decodes the 2xx body as T.
    template<typename T>
    QCoro::Task<T> performRequest(APIRequest request, bool isRetry = false)
    {
        ExchangeResult result = co_await exchange(std::move(request), isRetry);
        co_return decodeReply<T>(result);
    }

    // The request convention in one call each.
    template<typename T>
    QCoro::Task<T> get(QString path, Authorization authorization = Authorization::required)
    {
        APIRequest request = makeRequest(QByteArrayLiteral("GET"), path, authorization);
        co_return co_await performRequest<T>(std::move(request));
    }

    template<typename T>
    QCoro::Task<T> deleteResource(QString path, Authorization authorization = Authorization::required)
    {
        APIRequest request = makeRequest(QByteArrayLiteral("DELETE"), path, authorization);
        co_return co_await performRequest<T>(std::move(request));
    }

    template<typename T, typename Body>
    QCoro::Task<T> post(QString path, Body body, Authorization authorization = Authorization::required)
    {
        APIRequest request = makeRequest(QByteArrayLiteral("POST"), path, authorization);
        attachBody(request, body);
        co_return co_await performRequest<T>(std::move(request));
    }

    template<typename T, typename Body>
    QCoro::Task<T> put(QString path, Body body, Authorization authorization = Authorization::required)
    {
        APIRequest request = makeRequest(QByteArrayLiteral("PUT"), path, authorization);
        attachBody(request, body);
        co_return co_await performRequest<T>(std::move(request));
    }

    // Percent-encodes a text for one path segment or one query value: everything but ASCII
    // letters, digits and -._~ becomes %XX (upper case, per UTF-8 byte), so no value can add a
    // query item or a path segment. Throws invalidURL(invalidText) for text that is not valid
    // UTF-16 (lone surrogates), which cannot be encoded.
    static QString percentEncoded(const QString &text, const QString &invalidText);
    // The same for an identifier that forms one path segment. "." and ".." are refused with
    // invalidURL(invalidText) too: Qt resolves dot segments, so they would change the path.
    // (Qt also writes "//" in a path as "/" on the wire.)
    static QString percentEncodedPathSegment(const QString &text, const QString &invalidText);

    static constexpr int kRequestTimeoutMilliseconds = 60'000;

protected:
    struct ExchangeResult
    {
        APIRequest request; // the request whose reply succeeded (the retry's copy after a 401)
        QByteArray body;
    };

    // Sends, judges the status and handles a 401; returns the 2xx body or throws an APIError.
    QCoro::Task<ExchangeResult> exchange(APIRequest request, bool isRetry);

    struct HttpReply
    {
        int status = 0;
        QByteArray body;
    };
    // Sends the request and waits for its whole reply without judging the status. Throws
    // NetworkFailure when the transport fails and APIError::invalidResponse for a reply that is
    // not HTTP. For the few clients that read every status themselves.
    QCoro::Task<HttpReply> transfer(APIRequest request);
    // Prints the lines about a 2xx body that does not decode.
    static void reportDecodingFailure(const APIRequest &request, const QByteArray &body);

    template<typename T>
    static T decodeReply(const ExchangeResult &result)
    {
        if constexpr (isEmptyAPIResponseRepresentable<T>) {
            if (result.body.isEmpty())
                return T{};
        }
        try {
            return JsonReader::parse(result.body).decode<T>();
        } catch (const DecodingError &error) {
            reportDecodingFailure(result.request, result.body);
            throw APIError::decodingError(std::make_shared<DecodingError>(error));
        } catch (...) {
            APIError::rethrowWrapped(&APIError::networkError);
        }
    }

private:
    QString m_baseURL;
    std::unique_ptr<QNetworkAccessManager> m_session;
    AuthorizationSource *m_authManager = nullptr;
};
