#pragma once

#include "auth/oauth_button_provider.h"

#include <QCoro/QCoroTask>
#include <QObject>

class AuthenticationManager;

// The sign-in screen's state: whether a provider sign-in it started is still running.
class LoginViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)

public:
    explicit LoginViewModel(AuthenticationManager *authManager, QObject *parent = nullptr);

    bool isLoading() const { return m_isLoading; }

    // Ignored while a sign-in runs. The screen stays loading unless the sign-in ends signed out.
    QCoro::Task<void> signIn(OAuthButtonProvider provider);
    // Whether the last error can be tried again: the stored sign-in is kept and only the backend
    // or the keychain could not be reached.
    bool canRetry() const;
    // Restores the stored sign-in again, as at start-up.
    QCoro::Task<void> retry();

Q_SIGNALS:
    void isLoadingChanged(bool loading);

private:
    void setLoading(bool loading);

    AuthenticationManager *m_authManager;
    bool m_isLoading = false;
};
