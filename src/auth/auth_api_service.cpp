/*
 * Builds and sends the backend's authentication requests through the base service's helpers. Each
 * provider-specific method only picks a path and forwards to a shared helper.
 * Authorization-address requests are checked for the PKCE verifier length and posted without
 * authorization. Callback exchanges and the session check are built with makeVersionedRequest, so
 * their addresses carry the app version. Refresh and logout go through the typed post helper.
 */
#include "auth/auth_api_service.h"

#include "core/app_identity.h"
#include "core/shared_instance.h"
#include "auth/authorize_request.h"
#include "auth/oauth_exchange_request.h"
#include "auth/refresh_token_request.h"

#include <QUrlQuery>

namespace {

// A body that serializes to an empty JSON object, for the logout post.
struct EmptyRequest
{
    QJsonObject toJson() const { return {}; }
};

// A reply type that decodes to nothing, so logout can use the typed post helper and drop the
// reply.
struct EmptyResponse : EmptyAPIResponseRepresentable
{
    static EmptyResponse fromJson(const JsonReader &) { return {}; }
};

} // namespace

AuthAPIService &AuthAPIService::shared()
{
    return SharedInstance<AuthAPIService>::get();
}

QString AuthAPIService::appVersionString()
{
    return AppIdentity::shortVersion();
}

APIRequest AuthAPIService::makeVersionedRequest(const QByteArray &method, const QString &path,
                                                Authorization authorization)
{
    APIRequest request = makeRequest(method, path, authorization);
    QUrl url = request.request.url();
    // A fresh query replaces any query the base address already had, so app_version is then its
    // only item.
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("app_version"), appVersionString());
    url.setQuery(query);
    request.request.setUrl(url);
    return request;
}

QCoro::Task<AuthorizeResponse> AuthAPIService::getGoogleAuthorizationURL(QString redirectUri, QString codeVerifier)
{
    return getAuthorizationURL(QStringLiteral("/auth/login-url/google"), std::move(redirectUri), std::move(codeVerifier));
}

QCoro::Task<AuthorizeResponse> AuthAPIService::getMicrosoftAuthorizationURL(QString redirectUri, QString codeVerifier)
{
    return getAuthorizationURL(QStringLiteral("/auth/login-url/microsoft"), std::move(redirectUri),
                               std::move(codeVerifier));
}

QCoro::Task<AuthorizeResponse> AuthAPIService::getAuthorizationURL(QString path, QString redirectUri,
                                                                   QString codeVerifier)
{
    // Checked before anything is sent: a 42- or 129-character verifier makes the task fail with a
    // 400 client error, and no request is made.
    if (codeVerifier.size() < kMinVerifierLength || codeVerifier.size() > kMaxVerifierLength)
        throw APIError::clientError(400, QStringLiteral("Invalid PKCE parameters"));
    // Arguments of a co_await go through named values: g++ 12 may destroy a temporary there twice.
    const AuthorizeRequest body{redirectUri, codeVerifier};
    co_return co_await post<AuthorizeResponse>(path, body, Authorization::none);
}

QCoro::Task<AuthenticationResponse> AuthAPIService::exchangeGoogleCallback(QString code, QString codeVerifier,
                                                                           QString state, QString redirectUri)
{
    return exchangeCallback(QStringLiteral("/auth/callback/google"), std::move(code), std::move(codeVerifier),
                            std::move(state), std::move(redirectUri));
}

QCoro::Task<AuthenticationResponse> AuthAPIService::exchangeMicrosoftCallback(QString code, QString codeVerifier,
                                                                              QString state, QString redirectUri)
{
    return exchangeCallback(QStringLiteral("/auth/callback/microsoft"), std::move(code), std::move(codeVerifier),
                            std::move(state), std::move(redirectUri));
}

QCoro::Task<AuthenticationResponse> AuthAPIService::exchangeCallback(QString path, QString code, QString codeVerifier,
                                                                     QString state, QString redirectUri)
{
    APIRequest request = makeVersionedRequest(QByteArrayLiteral("POST"), path, Authorization::none);
    // The body is attached by hand to the versioned request rather than sent through post.
    attachBody(request, OAuthExchangeRequest{code, codeVerifier, state, redirectUri});
    co_return co_await performRequest<AuthenticationResponse>(std::move(request));
}

QCoro::Task<VerifyConnectionTokenResponse> AuthAPIService::verifyConnectionToken()
{
    // The only GET here, and one of the two calls that require authorization, the other being
    // logout.
    APIRequest request = makeVersionedRequest(QByteArrayLiteral("GET"), QStringLiteral("/auth/verify"),
                                              Authorization::required);
    co_return co_await performRequest<VerifyConnectionTokenResponse>(std::move(request));
}

QCoro::Task<AuthenticationResponse> AuthAPIService::refreshAccessToken(QString refreshToken)
{
    const QString path = QStringLiteral("/auth/refresh");
    const RefreshTokenRequest body{refreshToken};
    co_return co_await post<AuthenticationResponse>(path, body, Authorization::none);
}

QCoro::Task<void> AuthAPIService::logout()
{
    const QString path = QStringLiteral("/auth/logout");
    const EmptyRequest body;
    // The reply is decoded as EmptyResponse and dropped; only a failure reaches the caller.
    co_await post<EmptyResponse>(path, body, Authorization::required);
}
