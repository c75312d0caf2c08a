#pragma once

#include "auth/authentication_response.h"
#include "auth/oauth_provider.h"
#include "auth/pkce_parameters.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class AuthAPIService;
class CallbackWaiter;
class Clock;

// Runs one browser sign-in: asks the backend for the provider's login address, opens it in the
// default browser, waits for the callback address that the URL scheme brings back, checks it
// against the pending sign-in and lets the backend exchange the code for tokens.
class OAuthService : public QObject
{
    Q_OBJECT

public:
    // Neither is owned; both must outlive the service.
    OAuthService(AuthAPIService &api, const Clock &clock, QObject *parent = nullptr);
    ~OAuthService() override;

    static OAuthService &shared();

    // The backend's reply to the code exchange; throws OAuthError, APIError, or SecureRandomError.
    // An earlier sign-in still under way is ended with userCancelled.
    QCoro::Task<AuthenticationResponse> signIn(OAuthProvider provider);
    // Resumes the waiting sign-in with the address; ignored when none waits.
    void handleCallback(QString address);
    // The user gave up: ends the sign-in under way with userCancelled, then resets.
    void cancel();
    // Forgets the pending sign-in (does not resume a waiting one).
    void reset();

    // The login address to open: a valid https address, or http on this machine. None otherwise.
    static std::optional<QUrl> acceptableAuthorizationUrl(const QString &text);

    const std::optional<PKCEParameters> &currentPKCEParameters() const { return m_currentPKCEParameters; }
    const std::optional<QString> &currentState() const { return m_currentState; }
    const std::optional<OAuthProvider> &currentProvider() const { return m_currentProvider; }
    bool isWaitingForCallback() const { return m_authContinuation != nullptr; }

private:
    // Throws userCancelled when the service has gone, or `attempt` was cancelled or superseded.
    static void ensureCurrent(const QPointer<OAuthService> &service, quint64 attempt);
    QCoro::Task<QString> performWebAuthentication(QUrl authURL);

    AuthAPIService &m_api;
    const Clock &m_clock;
    std::optional<PKCEParameters> m_currentPKCEParameters;
    std::optional<QString> m_currentState;
    std::optional<OAuthProvider> m_currentProvider;
    std::shared_ptr<CallbackWaiter> m_authContinuation;
    quint64 m_attempt = 0; // counts sign-ins and cancellations; only the latest sign-in may go on
};
