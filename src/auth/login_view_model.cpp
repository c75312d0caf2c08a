/*
 * Tracks whether a sign-in started from this screen is running, and passes sign-in and retry on to
 * the authentication manager.
 */
#include "auth/login_view_model.h"

#include "auth/authentication_manager.h"

#include <QPointer>

LoginViewModel::LoginViewModel(AuthenticationManager *authManager, QObject *parent)
    : QObject(parent)
    , m_authManager(authManager)
{
}

QCoro::Task<void> LoginViewModel::signIn(OAuthButtonProvider provider)
{
    if (m_isLoading)
        co_return;
    setLoading(true);
    // This guard detects the model being destroyed while the sign-in is awaited, so no member is
    // touched afterwards.
    QPointer<LoginViewModel> self(this);
    co_await m_authManager->signIn(provider);
    if (!self)
        co_return;
    if (m_authManager->authenticationState() == AuthenticationState::unauthenticated)
        setLoading(false);
}

bool LoginViewModel::canRetry() const
{
    const auto &error = m_authManager->lastError();
    return error && error->keepsStoredSignIn();
}

QCoro::Task<void> LoginViewModel::retry()
{
    if (m_isLoading)
        co_return;
    co_await m_authManager->checkAuthenticationStatus();
}

void LoginViewModel::setLoading(bool loading)
{
    m_isLoading = loading;
    Q_EMIT isLoadingChanged(loading);
}

#include "moc_login_view_model.cpp"
