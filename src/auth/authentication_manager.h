#pragma once

#include "api/authorization_source.h"
#include "auth/auth_tokens.h"
#include "auth/authentication_error.h"
#include "auth/authentication_response.h"
#include "auth/authentication_state.h"
#include "auth/oauth_provider.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <chrono>
#include <optional>

class AuthAPIService;
class Clock;
class Delay;
class KeychainService;
class OAuthService;

// Owns the sign-in session of the app: restores it from the keychain at start-up, runs the
// browser sign-in, renews the tokens, signs out, and gives every backend request its
// authorisation value. No operation throws: each ends in a state and, where worth showing, an
// error.
//
// Renewals that overlap join one refresh request. A failure that says nothing about the tokens
// (no connection, a time-out, a throttled request, a 5xx reply) keeps the stored item so the next
// start can try again; tokens the backend rejects, or that cannot be read, are deleted.
class AuthenticationManager : public QObject, public AuthorizationSource
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds kStartUpPause{500};

    // None is owned; all must outlive the manager.
    AuthenticationManager(KeychainService &keychain, AuthAPIService &api, OAuthService &oauth, const Clock &clock,
                          Delay &delay, QObject *parent = nullptr);

    // The app's manager, registered (also as the request core's authorisation source) by the
    // authentication stack.
    static AuthenticationManager &shared();

    AuthenticationState authenticationState() const { return m_authenticationState; }
    // The sign-in screens set it when the user abandons a browser sign-in, onboarding when it
    // has connected the user to a new company.
    void setAuthenticationState(AuthenticationState state);
    const std::optional<AuthTokens> &currentTokens() const { return m_currentTokens; }
    const std::optional<AuthenticationError> &lastError() const { return m_lastError; }
    void setLastError(std::optional<AuthenticationError> error);

    // Start-up: restores the stored session, verifying or renewing it.
    QCoro::Task<void> checkAuthenticationStatus();
    // Ends authenticated on success. Otherwise signed out, or, when a user was signed in before
    // and still has that session, back to it untouched.
    QCoro::Task<void> signIn(OAuthProvider provider);
    // Clears the session at once and sends the backend's logout, which finishes behind it (a
    // failure there is printed and passed over): a held backend never keeps the user waiting.
    QCoro::Task<void> signOut();

    std::optional<QString> authorizationHeader() const override;
    QCoro::Task<void> refreshTokensIfNeeded() override;

Q_SIGNALS:
    void authenticationStateChanged(AuthenticationState state);
    void currentTokensChanged();
    void lastErrorChanged();
    // A user is signed in (the app state takes the user and company).
    void sessionStarted(const User &user, const std::optional<Company> &company);
    // The user signed out: the app state is cleared, meeting detection and the meeting
    // preparation reminder stop.
    void signedOut();
    // Internal: a refresh request has ended.
    void refreshFinished();

private:
    enum class Failure { rejected, unreachable };
    class RefreshTurn;

    static Failure failureOf(const Error &error);

    QCoro::Task<void> verifyStoredTokens(AuthTokens tokens);
    QCoro::Task<void> refreshTokens(AuthTokens tokens);
    QCoro::Task<void> requestRefresh(AuthTokens tokens);
    // Stores the tokens and starts the session; false (with the error set) when they cannot be stored.
    QCoro::Task<bool> handleAuthenticationResponse(AuthenticationResponse response);
    // Signed out with `error`. Does nothing when other tokens were taken up since `generation`;
    // drops the tokens, then deletes the stored item when asked.
    QCoro::Task<void> endSession(quint64 generation, AuthenticationError::Case error, bool deleteStoredItem);
    void startSession(const AuthTokens &tokens, const User &user, const std::optional<Company> &company);
    void setCurrentTokens(std::optional<AuthTokens> tokens);

    KeychainService &m_keychain;
    AuthAPIService &m_api;
    OAuthService &m_oauth;
    const Clock &m_clock;
    Delay &m_delay;

    AuthenticationState m_authenticationState = AuthenticationState::checking;
    std::optional<AuthTokens> m_currentTokens;
    std::optional<AuthenticationError> m_lastError;
    quint64 m_tokensGeneration = 0; // counts every change of the tokens in use
    quint64 m_signInAttempt = 0;
    bool m_refreshInFlight = false;
};
