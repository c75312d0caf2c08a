#pragma once

#include "accounts/session_store.h"

#include <QHttpServerResponse>
#include <QUrl>

class Authenticator;
class LoginStore;
class Router;
class UserDirectory;

// Sign-in and session endpoints: the login address on this backend's own sign-in page, the
// code exchange with its state, redirect and PKCE checks, the session check, the token
// refresh (which rotates the refresh token) and the logout (which revokes the session).
class AuthEndpoints
{
public:
    AuthEndpoints(const LoginStore &logins, const SessionStore &sessions, const UserDirectory &users,
                  const Authenticator &authenticator, QUrl publicAddress);

    void addRoutes(Router &router) const;

private:
    QHttpServerResponse loginUrl(const QString &provider, const QHttpServerRequest &request) const;
    QHttpServerResponse callback(const QString &provider, const QHttpServerRequest &request) const;
    QHttpServerResponse verify(const QHttpServerRequest &request) const;
    QHttpServerResponse refresh(const QHttpServerRequest &request) const;
    QHttpServerResponse logout(const QHttpServerRequest &request) const;
    QHttpServerResponse tokenReply(const SessionStore::Tokens &tokens, const QString &userId, bool isNewUser) const;

    const LoginStore &m_logins;
    const SessionStore &m_sessions;
    const UserDirectory &m_users;
    const Authenticator &m_authenticator;
    QUrl m_publicAddress;
};
