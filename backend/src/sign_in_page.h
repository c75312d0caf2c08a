#pragma once

#include <QHttpServerResponse>

class LoginStore;
class Router;
class UserDirectory;

// The page that stands in for the Google and Microsoft sign-in pages. It lists the first
// accounts this backend made (the demo accounts) and takes the e-mail address of any other
// account or of a new one, then sends the browser back to the app's redirect address with a
// one-time "code" and the sign-in's "state".
class SignInPage
{
public:
    static constexpr int kListedAccounts = 20;

    SignInPage(const LoginStore &logins, const UserDirectory &users);

    void addRoutes(Router &router) const;

private:
    QHttpServerResponse show(const QString &provider, const QHttpServerRequest &request) const;
    QHttpServerResponse choose(const QString &provider, const QHttpServerRequest &request) const;
    QHttpServerResponse accountList(const QString &provider, const QString &loginId, const QString &error,
                                    QHttpServerResponse::StatusCode status) const;

    const LoginStore &m_logins;
    const UserDirectory &m_users;
};
