/*
 * Runs one browser sign-in at a time. It fetches a provider authorisation address, opens it, waits
 * for the callback, checks it and exchanges its code for tokens. Each signIn takes a new attempt
 * number, and cancel, a newer signIn or destruction make the older attempt fail as userCancelled
 * at its next check. Per-attempt state (PKCE parameters, state, provider and the waiting
 * continuation) lives in members and is cleared by reset. Failures are thrown as OAuthError.
 */
#include "auth/oauth_service.h"

#include "app/configuration.h"
#include "app/url_opener.h"
#include "auth/auth_api_service.h"
#include "auth/callback_waiter.h"
#include "auth/oauth_callback.h"
#include "auth/oauth_error.h"
#include "auth/pkce_service.h"
#include "core/secure_web_address.h"
#include "platform/clock/clock.h"

#include <QPointer>

namespace {

[[noreturn]] void fail(OAuthError::Case errorCase)
{
    throw OAuthError(errorCase);
}

} // namespace

OAuthService::OAuthService(AuthAPIService &api, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_clock(clock)
{
}

OAuthService::~OAuthService()
{
    cancel();
}

OAuthService &OAuthService::shared()
{
    static SystemClock clock;
    static OAuthService service(AuthAPIService::shared(), clock);
    return service;
}

std::optional<QUrl> OAuthService::acceptableAuthorizationUrl(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    if (isSecureWebAddress(url))
        return url;
    return std::nullopt;
}

// This is checked after every await. A null pointer means the service was destroyed, and a changed
// number means cancel or a newer signIn ran meanwhile.
void OAuthService::ensureCurrent(const QPointer<OAuthService> &service, quint64 attempt)
{
    if (!service || service->m_attempt != attempt)
        fail(OAuthError::Case::userCancelled);
}

QCoro::Task<AuthenticationResponse> OAuthService::signIn(OAuthProvider provider)
{
    // Any earlier attempt still waiting is cancelled first, so at most one continuation is stored.
    if (m_authContinuation)
        std::exchange(m_authContinuation, nullptr)->cancel();

    QPointer<OAuthService> self(this);
    const quint64 attempt = ++m_attempt;
    m_currentProvider = provider;
    m_currentPKCEParameters = PKCEService::generateParameters();
    const QString redirectUri = Configuration::shared().oauthRedirectURI();
    const QString verifier = m_currentPKCEParameters->codeVerifier;

    AuthorizeResponse authorization;
    if (provider == OAuthProvider::google)
        authorization = co_await m_api.getGoogleAuthorizationURL(redirectUri, verifier);
    else
        authorization = co_await m_api.getMicrosoftAuthorizationURL(redirectUri, verifier);
    ensureCurrent(self, attempt);
    // The clock gives milliseconds, and dividing by 1000 compares in seconds with expiresAt; for
    // example, 2500 ms becomes 2.5.
    const double now = double(m_clock.now().toMSecsSinceEpoch()) / 1000.0;
    if (now > double(authorization.expiresAt))
        fail(OAuthError::Case::invalidAuthorizationURL);
    const std::optional<QUrl> authURL = acceptableAuthorizationUrl(authorization.authorizationUrl);
    if (!authURL)
        fail(OAuthError::Case::invalidAuthorizationURL);
    // The state is recorded before the browser opens, so the callback can be matched against it.
    m_currentState = authorization.state;

    const QString address = co_await performWebAuthentication(*authURL);
    ensureCurrent(self, attempt);
    const std::optional<OAuthCallback> callback = OAuthCallback::parse(address);
    if (!callback)
        fail(OAuthError::Case::invalidCallback);
    // The callback must carry the state the server issued for this attempt; this is checked before
    // any code is exchanged.
    if (!m_currentState || *m_currentState != callback->state)
        fail(OAuthError::Case::stateMismatch);
    if (!m_currentPKCEParameters)
        fail(OAuthError::Case::missingPKCEParameters);
    if (!m_currentProvider)
        fail(OAuthError::Case::invalidCallback);

    const QString recordedVerifier = m_currentPKCEParameters->codeVerifier;
    AuthenticationResponse response;
    if (*m_currentProvider == OAuthProvider::google)
        response = co_await m_api.exchangeGoogleCallback(callback->code, recordedVerifier, callback->state,
                                                         callback->redirectUri);
    else
        response = co_await m_api.exchangeMicrosoftCallback(callback->code, recordedVerifier, callback->state,
                                                            callback->redirectUri);
    ensureCurrent(self, attempt);
    // reset runs only on success. A thrown failure leaves the per-attempt members until the next
    // signIn or cancel replaces or clears them.
    reset();
    co_return response;
}

QCoro::Task<QString> OAuthService::performWebAuthentication(QUrl authURL)
{
    const auto waiter = std::make_shared<CallbackWaiter>();
    UrlOpener::shared()->open(authURL);
    // The continuation is stored only after the address is opened; a handleCallback arriving
    // before this finds none and is dropped.
    m_authContinuation = waiter;
    co_return co_await waiter->wait();
}

void OAuthService::handleCallback(QString address)
{
    if (m_authContinuation)
        std::exchange(m_authContinuation, nullptr)->resume(std::move(address));
}

void OAuthService::cancel()
{
    // Bumping the attempt makes any running signIn fail its next check even when no continuation
    // was waiting.
    ++m_attempt;
    if (m_authContinuation)
        std::exchange(m_authContinuation, nullptr)->cancel();
    reset();
}

void OAuthService::reset()
{
    m_authContinuation.reset();
    m_currentPKCEParameters.reset();
    m_currentState.reset();
    m_currentProvider.reset();
}
