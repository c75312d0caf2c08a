/*
 * Holds the app's sign-in session, meaning its tokens, its state and the last error, and moves it
 * between states by coroutines that talk to the keychain, the backend and the OAuth flow. Start-up
 * reads the stored tokens and then verifies, renews or drops them. Sign-in, renewal and
 * verification each settle in startSession or endSession. Because every step may suspend, each
 * coroutine keeps a QPointer and a snapshot of the token generation or sign-in attempt. It
 * abandons its result when the manager is gone or the session changed meanwhile. Only one refresh
 * request runs at a time.
 */
#include "auth/authentication_manager.h"

#include "api/api_error.h"
#include "auth/auth_api_service.h"
#include "auth/keychain_service.h"
#include "auth/oauth_error.h"
#include "auth/oauth_service.h"
#include "core/diagnostics.h"
#include "core/shared_instance.h"
#include "core/tasks.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

// Marks a refresh request as under way; later renewals wait for it instead of sending their own.
class AuthenticationManager::RefreshTurn
{
public:
    // The flag is set here and cleared in the destructor, so every exit from requestRefresh ends
    // the turn, a thrown exception included.
    explicit RefreshTurn(AuthenticationManager &manager)
        : m_manager(&manager)
    {
        manager.m_refreshInFlight = true;
    }
    ~RefreshTurn()
    {
        if (!m_manager)
            return;
        m_manager->m_refreshInFlight = false;
        Q_EMIT m_manager->refreshFinished();
    }
    RefreshTurn(const RefreshTurn &) = delete;
    RefreshTurn &operator=(const RefreshTurn &) = delete;

private:
    // A QPointer, so a turn that outlives the manager neither writes the flag nor emits.
    QPointer<AuthenticationManager> m_manager;
};

AuthenticationManager::AuthenticationManager(KeychainService &keychain, AuthAPIService &api, OAuthService &oauth,
                                             const Clock &clock, Delay &delay, QObject *parent)
    : QObject(parent)
    , m_keychain(keychain)
    , m_api(api)
    , m_oauth(oauth)
    , m_clock(clock)
    , m_delay(delay)
{
}

AuthenticationManager &AuthenticationManager::shared()
{
    return SharedInstance<AuthenticationManager>::get();
}

void AuthenticationManager::setAuthenticationState(AuthenticationState state)
{
    // Emits only on a real change, so listeners never see the same state twice in a row.
    if (m_authenticationState == state)
        return;
    m_authenticationState = state;
    Q_EMIT authenticationStateChanged(state);
}

void AuthenticationManager::setLastError(std::optional<AuthenticationError> error)
{
    if (m_lastError == error)
        return;
    m_lastError = std::move(error);
    Q_EMIT lastErrorChanged();
}

void AuthenticationManager::setCurrentTokens(std::optional<AuthTokens> tokens)
{
    m_currentTokens = std::move(tokens);
    // Bumped on every assignment, even of equal tokens: coroutines compare their snapshot with it
    // to learn whether the session changed while they were suspended.
    ++m_tokensGeneration;
    Q_EMIT currentTokensChanged();
}

AuthenticationManager::Failure AuthenticationManager::failureOf(const Error &error)
{
    static constexpr int kRequestTimeout = 408;
    static constexpr int kTooManyRequests = 429;
    // Any error that is not an APIError counts as a rejection of the tokens.
    const auto *apiError = dynamic_cast<const APIError *>(&error);
    if (!apiError)
        return Failure::rejected;
    switch (apiError->kind()) {
    case APIError::Kind::networkError:
    case APIError::Kind::serverError:
        // Network and server errors leave the tokens unjudged; callers then keep the stored item
        // and report a network error.
        return Failure::unreachable;
    case APIError::Kind::clientError:
        // The backend timed out or throttled the request: the tokens were not judged.
        return apiError->statusCode() == kRequestTimeout || apiError->statusCode() == kTooManyRequests
            ? Failure::unreachable
            : Failure::rejected;
    default:
        return Failure::rejected;
    }
}

std::optional<QString> AuthenticationManager::authorizationHeader() const
{
    if (!m_currentTokens)
        return std::nullopt;
    // A type "Bearer" and an access token "abc" give "Bearer abc".
    return m_currentTokens->tokenType + QLatin1Char(' ') + m_currentTokens->accessToken;
}

QCoro::Task<void> AuthenticationManager::checkAuthenticationStatus()
{
    QPointer<AuthenticationManager> self(this);
    setAuthenticationState(AuthenticationState::checking);
    setLastError(std::nullopt);
    // The keychain is read during the pause: opening the Secret Service takes a while.
    QCoro::Task<TokenValidationResult> reading = m_keychain.retrieveTokens();
    co_await m_delay.wait(kStartUpPause);
    // Re-checked after each resumption: the manager may be gone after any co_await.
    if (!self)
        co_return;
    const TokenValidationResult stored = co_await std::move(reading);
    if (!self)
        co_return;
    switch (stored.kind) {
    case TokenValidationResult::Kind::Valid:
        // Valid tokens are confirmed with the backend; expired ones go straight to a renewal
        // without a check.
        co_await verifyStoredTokens(*stored.tokens);
        break;
    case TokenValidationResult::Kind::Expired:
        co_await refreshTokens(*stored.tokens);
        break;
    case TokenValidationResult::Kind::Missing:
        setAuthenticationState(AuthenticationState::unauthenticated);
        break;
    case TokenValidationResult::Kind::Unavailable:
        // The item may be whole; the next start reads it again.
        setAuthenticationState(AuthenticationState::unauthenticated);
        setLastError(AuthenticationError(AuthenticationError::Case::keychainUnavailable));
        break;
    case TokenValidationResult::Kind::Invalid:
        // Unreadable tokens are deleted so the next start does not read them again.
        co_await m_keychain.deleteTokens();
        if (!self)
            co_return;
        setAuthenticationState(AuthenticationState::unauthenticated);
        setLastError(AuthenticationError(AuthenticationError::Case::corruptedTokens));
        break;
    }
}

QCoro::Task<void> AuthenticationManager::verifyStoredTokens(AuthTokens tokens)
{
    QPointer<AuthenticationManager> self(this);
    // Installed first, and the generation is read only afterwards, so this call's own assignment
    // does not count as a change.
    setCurrentTokens(tokens);
    const quint64 generation = m_tokensGeneration;
    std::optional<VerifyConnectionTokenResponse> reply;
    std::optional<Failure> failure;
    try {
        reply = co_await m_api.verifyConnectionToken();
    } catch (const Error &error) {
        failure = failureOf(error);
    }
    // A renewal after a 401 inside the check may already have settled the session.
    if (!self || generation != m_tokensGeneration)
        co_return;
    if (reply) {
        startSession(tokens, reply->user, reply->company);
    } else if (failure == Failure::unreachable) {
        co_await endSession(generation, AuthenticationError::Case::networkError, false);
    } else if (tokens.refreshToken && !tokens.refreshToken->isEmpty()) {
        co_await refreshTokens(tokens);
    } else {
        co_await endSession(generation, AuthenticationError::Case::tokenVerificationFailed, true);
    }
}

QCoro::Task<void> AuthenticationManager::refreshTokens(AuthTokens tokens)
{
    // Another refresh is under way: this call waits for its refreshFinished signal and returns
    // without reading its outcome.
    if (m_refreshInFlight) {
        co_await qCoro(this, &AuthenticationManager::refreshFinished);
        co_return;
    }
    // Held until requestRefresh returns, so the flag also covers the keychain save.
    const RefreshTurn turn(*this);
    co_await requestRefresh(std::move(tokens));
}

QCoro::Task<void> AuthenticationManager::requestRefresh(AuthTokens tokens)
{
    QPointer<AuthenticationManager> self(this);
    const quint64 generation = m_tokensGeneration;
    // Without a refresh token, the session ends at once and the stored item is deleted.
    if (!tokens.refreshToken) {
        co_await endSession(generation, AuthenticationError::Case::noRefreshToken, true);
        co_return;
    }
    std::optional<AuthenticationResponse> reply;
    std::optional<Failure> failure;
    try {
        reply = co_await m_api.refreshAccessToken(*tokens.refreshToken);
    } catch (const Error &error) {
        failure = failureOf(error);
    }
    // Signed out or signed in afresh meanwhile: this renewal is no longer wanted.
    if (!self || generation != m_tokensGeneration)
        co_return;
    if (!reply) {
        const bool unreachable = failure == Failure::unreachable;
        const AuthenticationError::Case error =
            unreachable ? AuthenticationError::Case::networkError : AuthenticationError::Case::refreshFailed;
        // A rejected renewal deletes the stored item; an unreachable backend keeps it for a later
        // try.
        co_await endSession(generation, error, !unreachable);
        co_return;
    }
    // The lifetime counts from the clock read now, after the reply came.
    const AuthTokens renewed = AuthTokens::fromResponse(*reply, m_clock.now());
    // Saved before the session starts: a failed save ends the session and deletes the stored item
    // instead.
    const bool saved = co_await m_keychain.saveTokens(renewed);
    if (!self || generation != m_tokensGeneration)
        co_return;
    if (saved)
        startSession(renewed, reply->user, reply->company);
    else
        co_await endSession(generation, AuthenticationError::Case::keychainStoreFailed, true);
}

QCoro::Task<void> AuthenticationManager::refreshTokensIfNeeded()
{
    // Only a held set within the expiry margin is renewed; with no tokens, nothing happens.
    if (m_currentTokens && m_currentTokens->isExpired(m_clock.now()))
        co_await refreshTokens(*m_currentTokens);
}

QCoro::Task<void> AuthenticationManager::signIn(OAuthProvider provider)
{
    QPointer<AuthenticationManager> self(this);
    // Each sign-in takes a new attempt number; an older attempt's result is discarded below.
    const quint64 attempt = ++m_signInAttempt;
    // A signed-in user who signs in again (to move to another account) keeps the session when
    // that sign-in does not succeed, unless it ended meanwhile.
    const bool wasSignedIn = m_currentTokens
        && (m_authenticationState == AuthenticationState::authenticated
            || m_authenticationState == AuthenticationState::authenticating);
    setAuthenticationState(AuthenticationState::authenticating);
    setLastError(std::nullopt);
    std::optional<AuthenticationResponse> reply;
    std::optional<AuthenticationError> error;
    try {
        reply = co_await m_oauth.signIn(provider);
    } catch (const OAuthError &oauthError) {
        // A cancellation by the user leaves error empty, so no message is shown.
        if (oauthError.errorCase() != OAuthError::Case::userCancelled)
            error = AuthenticationError::oauthFailed(oauthError.description());
    } catch (const Error &otherError) {
        error = AuthenticationError::oauthFailed(otherError.description());
    }
    // A later sign-in has taken over.
    if (!self || attempt != m_signInAttempt)
        co_return;
    if (reply) {
        const bool saved = co_await handleAuthenticationResponse(std::move(*reply));
        if (!self || saved)
            co_return;
        // Takes over the save failure that handleAuthenticationResponse published, so it is set
        // again after the state below.
        error = m_lastError;
    }
    // For example, a signed-in user whose second sign-in fails while the tokens are still held
    // returns to authenticated. After a sign-out meanwhile, the tokens are empty and the state
    // becomes unauthenticated.
    setAuthenticationState(wasSignedIn && m_currentTokens ? AuthenticationState::authenticated
                                                          : AuthenticationState::unauthenticated);
    setLastError(error);
}

QCoro::Task<bool> AuthenticationManager::handleAuthenticationResponse(AuthenticationResponse response)
{
    QPointer<AuthenticationManager> self(this);
    const AuthTokens tokens = AuthTokens::fromResponse(response, m_clock.now());
    // On a failed save, no session starts and only the error is published; the caller restores the
    // state.
    const bool saved = co_await m_keychain.saveTokens(tokens);
    if (!self)
        co_return false;
    if (saved)
        startSession(tokens, response.user, response.company);
    else
        setLastError(AuthenticationError(AuthenticationError::Case::keychainStoreFailed));
    co_return saved;
}

namespace {

// The backend's part of a sign-out, left to finish behind the local one: only its failure is said.
QCoro::Task<void> finishLogout(QCoro::Task<void> logout)
{
    try {
        co_await std::move(logout);
    } catch (const Error &error) {
        // Only printed: whatever launched the logout never sees the failure.
        Diagnostics::print(QStringLiteral("Failed to call logout endpoint: ") + error.description());
    }
}

} // namespace

QCoro::Task<void> AuthenticationManager::signOut()
{
    QPointer<AuthenticationManager> self(this);
    // Sent now, with the tokens still held; the user is signed out locally without waiting for
    // the backend's answer, which may be long in coming.
    Tasks::launch(QStringLiteral("Logout"), finishLogout(m_api.logout()));
    // Dropped before the deletion: a renewal still under way then finds them gone and saves nothing.
    setCurrentTokens(std::nullopt);
    // The state changes only after the keychain deletion finishes.
    co_await m_keychain.deleteTokens();
    if (!self)
        co_return;
    setAuthenticationState(AuthenticationState::unauthenticated);
    setLastError(std::nullopt);
    Q_EMIT signedOut();
}

void AuthenticationManager::startSession(const AuthTokens &tokens, const User &user,
                                         const std::optional<Company> &company)
{
    // Tokens first, then sessionStarted, then the state, so listeners of either signal already
    // find the tokens installed.
    setCurrentTokens(tokens);
    Q_EMIT sessionStarted(user, company);
    setAuthenticationState(AuthenticationState::authenticated);
    setLastError(std::nullopt);
}

QCoro::Task<void> AuthenticationManager::endSession(quint64 generation, AuthenticationError::Case error,
                                                    bool deleteStoredItem)
{
    // A caller whose tokens were replaced meanwhile changes nothing.
    if (generation != m_tokensGeneration)
        co_return;
    setAuthenticationState(AuthenticationState::unauthenticated);
    setLastError(AuthenticationError(error));
    // Dropped before the deletion, as at sign-out.
    setCurrentTokens(std::nullopt);
    if (deleteStoredItem)
        co_await m_keychain.deleteTokens();
}

#include "moc_authentication_manager.cpp"
