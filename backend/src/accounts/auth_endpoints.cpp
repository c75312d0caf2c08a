/*
 * Serves the app's side of a browser sign-in, and the session calls that follow it, through routes
 * added to the router. loginUrl records a pending sign-in with the redirect address and the S256
 * challenge of the app's verifier. It then answers with the address of this backend's sign-in page
 * for that sign-in, plus the state. The page later issues a one-time code, which callback redeems
 * and checks against the provider, state, redirect address and verifier before starting a new
 * session family. verify, refresh and logout then work on the tokens the app holds, and both
 * token-issuing paths reply through tokenReply.
 */
#include "accounts/auth_endpoints.h"

#include "accounts/authenticator.h"
#include "accounts/login_store.h"
#include "accounts/secrets.h"
#include "accounts/user_directory.h"
#include "http/router.h"
#include "wire/http_error.h"
#include "wire/json_body.h"

#include <QHttpServerRequest>
#include <QRegularExpression>
#include <QUrlQuery>

namespace {

using Echo = JsonBody::Echo;

// The app's own callback address: scheme "verbalo" or "verbalo-dev", host exactly "oauth",
// an optional path without blanks or control characters, nothing else. Compared on the raw
// text, case-sensitively, to its very end (a "$" alone would let a final line feed through).
bool isAppRedirect(const QString &address)
{
    // anchoredPattern makes the expression cover the whole string, and the path excludes "?" and
    // "#". So "…://oauth/done" matches, while "…://oauth.example", "…://oauth?x=1" and
    // "…://oauth/a b" do not.
    static const QRegularExpression kPattern(
        QRegularExpression::anchoredPattern(QStringLiteral("verbalo(-dev)?://oauth(/[^\\s\\p{Cc}?#]*)?")));
    return kPattern.match(address).hasMatch();
}

// A PKCE code verifier: 43 to 128 unreserved characters.
bool isCodeVerifier(const QString &verifier)
{
    // The length range is part of the same anchored match, so a 42- or 129-character verifier
    // fails just as one with a "+" or "/" does.
    static const QRegularExpression kPattern(QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9._~-]{43,128}")));
    return kPattern.match(verifier).hasMatch();
}

// Used both for a code that cannot be used at all and for one issued for another provider, so the
// app sees one error code for either.
HttpError invalidGrant(const QString &message)
{
    return HttpError::badRequest(message, QStringLiteral("invalid_grant"));
}

} // namespace

// Keeps references only, so the stores, directory and authenticator must outlive these endpoints;
// the route handlers added below capture this object too.
AuthEndpoints::AuthEndpoints(const LoginStore &logins, const SessionStore &sessions, const UserDirectory &users,
                             const Authenticator &authenticator, QUrl publicAddress)
    : m_logins(logins)
    , m_sessions(sessions)
    , m_users(users)
    , m_authenticator(authenticator)
    , m_publicAddress(std::move(publicAddress))
{
}

void AuthEndpoints::addRoutes(Router &router) const
{
    using Method = Router::Method;
    // Each handler captures its provider by value, so the provider comes from the path that
    // matched and never from the request body.
    for (const QString &provider : LoginStore::providers()) {
        router.add(Method::Post, QStringLiteral("/auth/login-url/") + provider,
                   [this, provider](const QHttpServerRequest &request, const QStringList &) {
                       return loginUrl(provider, request);
                   });
        router.add(Method::Post, QStringLiteral("/auth/callback/") + provider,
                   [this, provider](const QHttpServerRequest &request, const QStringList &) {
                       return callback(provider, request);
                   });
    }
    router.add(Method::Get, QStringLiteral("/auth/verify"),
               [this](const QHttpServerRequest &request, const QStringList &) { return verify(request); });
    router.add(Method::Post, QStringLiteral("/auth/refresh"),
               [this](const QHttpServerRequest &request, const QStringList &) { return refresh(request); });
    router.add(Method::Post, QStringLiteral("/auth/logout"),
               [this](const QHttpServerRequest &request, const QStringList &) { return logout(request); });
}

QHttpServerResponse AuthEndpoints::loginUrl(const QString &provider, const QHttpServerRequest &request) const
{
    ValidationErrors errors;
    // Field errors are collected before throwIfAny throws, so one 400 reply lists every bad field;
    // the dereferences further down rely on it having thrown for any field body.text did not
    // yield.
    JsonBody body(request, errors);
    const auto redirectUri = body.text(QStringLiteral("redirect_uri"), Echo::Value);
    const auto verifier = body.text(QStringLiteral("code_verifier"), Echo::Hidden);
    if (redirectUri && !isAppRedirect(*redirectUri)) {
        body.reject(QStringLiteral("redirect_uri"),
                    QStringLiteral("Redirect address must be verbalo://oauth or verbalo-dev://oauth"), Echo::Value);
    }
    if (verifier && !isCodeVerifier(*verifier)) {
        body.reject(QStringLiteral("code_verifier"),
                    QStringLiteral("Code verifier must be 43 to 128 unreserved characters"), Echo::Hidden);
    }
    errors.throwIfAny();

    // Only the challenge is stored, never the verifier, so callback can later prove possession by
    // hashing what the app sends then.
    const LoginStore::Login login = m_logins.begin(provider, *redirectUri, Secrets::s256Challenge(*verifier));
    // The page keeps the configured public address's scheme, host and port but replaces its path
    // and query, giving that origin followed by /auth/provider/<provider>?login=<id>.
    QUrl page = m_publicAddress;
    page.setPath(QStringLiteral("/auth/provider/") + provider);
    page.setQuery(QUrlQuery{{QStringLiteral("login"), login.id}});
    // expires_at is sent in whole seconds since the epoch: a stored 1700000123456 ms becomes
    // 1700000123.
    return QJsonObject{
        {QStringLiteral("authorization_url"), page.toString(QUrl::FullyEncoded)},
        {QStringLiteral("state"), login.state},
        {QStringLiteral("expires_at"), login.expiresAtMs / 1000},
    };
}

QHttpServerResponse AuthEndpoints::callback(const QString &provider, const QHttpServerRequest &request) const
{
    ValidationErrors errors;
    JsonBody body(request, errors);
    const auto code = body.text(QStringLiteral("code"), Echo::Hidden);
    const auto verifier = body.text(QStringLiteral("code_verifier"), Echo::Hidden);
    const auto state = body.text(QStringLiteral("state"), Echo::Hidden);
    const auto redirectUri = body.text(QStringLiteral("redirect_uri"), Echo::Value);
    errors.throwIfAny();

    // redeem deletes the sign-in row even when it then reports the code expired, so no code can be
    // redeemed a second time.
    const auto grant = m_logins.redeem(*code);
    if (!grant)
        throw invalidGrant(QStringLiteral("Invalid or expired authorization code"));
    // The code is spent by the attempt, whatever its outcome.
    if (grant->login.provider != provider)
        throw invalidGrant(QStringLiteral("Authorization code was issued for another provider")).keepingWrites();
    // Each mismatch has its own error code, so the app can tell which of its values differs from
    // what it sent to loginUrl.
    if (grant->login.state != *state)
        throw HttpError::badRequest(QStringLiteral("State does not match"), QStringLiteral("state_mismatch"))
            .keepingWrites();
    if (grant->login.redirectUri != *redirectUri)
        throw HttpError::badRequest(QStringLiteral("Redirect address does not match"),
                                    QStringLiteral("redirect_uri_mismatch"))
            .keepingWrites();
    // Comparing S256 challenges shows the caller holds the verifier whose challenge loginUrl
    // stored, without the verifier ever being kept.
    if (Secrets::s256Challenge(*verifier) != grant->login.codeChallenge)
        throw HttpError::badRequest(QStringLiteral("Code verifier does not match"),
                                    QStringLiteral("invalid_code_verifier"))
            .keepingWrites();
    // Each successful exchange starts a new family, so logging out of this session leaves sessions
    // from other sign-ins alone.
    return tokenReply(m_sessions.issue(grant->userId), grant->userId, grant->isNewUser);
}

QHttpServerResponse AuthEndpoints::verify(const QHttpServerRequest &request) const
{
    // require throws 401 for a missing or unknown token, so this returns only for a signed-in
    // caller.
    const Authenticator::Caller caller = m_authenticator.require(request);
    return m_users.account(caller.userId());
}

QHttpServerResponse AuthEndpoints::refresh(const QHttpServerRequest &request) const
{
    ValidationErrors errors;
    JsonBody body(request, errors);
    const auto refreshToken = body.text(QStringLiteral("refresh_token"), Echo::Hidden);
    errors.throwIfAny();

    const auto refreshed = m_sessions.refresh(*refreshToken);
    // A refresh token used twice has revoked its family, and that stays.
    if (!refreshed)
        throw HttpError::unauthorized().keepingWrites();
    // The new-user flag is false here: only a code exchange reports a newly made account.
    return tokenReply(refreshed->tokens, refreshed->userId, false);
}

QHttpServerResponse AuthEndpoints::logout(const QHttpServerRequest &request) const
{
    // The whole family of the bearer's session is revoked, so tokens from earlier refreshes of the
    // same sign-in stop working as well; the 204 reply carries no body.
    m_sessions.revokeFamily(m_authenticator.require(request).session.familyId);
    return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
}

QHttpServerResponse AuthEndpoints::tokenReply(const SessionStore::Tokens &tokens, const QString &userId,
                                              bool isNewUser) const
{
    // Starting from the account record gives token replies the same fields as verify, with the
    // token fields added on top; no-store keeps the tokens out of HTTP caches.
    QJsonObject reply = m_users.account(userId);
    reply.insert(QStringLiteral("access_token"), tokens.accessToken);
    reply.insert(QStringLiteral("refresh_token"), tokens.refreshToken);
    reply.insert(QStringLiteral("token_type"), QStringLiteral("Bearer"));
    reply.insert(QStringLiteral("expires_in"), tokens.expiresIn);
    reply.insert(QStringLiteral("is_new_user"), isNewUser);
    QHttpServerResponse response(reply);
    response.setHeader("Cache-Control", "no-store");
    return response;
}
