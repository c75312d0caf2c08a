#pragma once

#include "http/rate_limiter.h"

#include <QHttpServerResponse>

class Clock;
class LoginStore;
class Router;
class UserDirectory;

// The page that stands in for the Google and Microsoft sign-in pages. It lists the first
// accounts this backend made (the demo accounts) and takes the e-mail address of any other
// account or of a new one, then sends the browser back to the app's redirect address with a
// one-time "code" and the sign-in's "state". A client (see RateLimiter::clientAt) makes at
// most kSignUpBurst new accounts at once and one more every kSecondsPerSignUp; beyond that its
// new addresses are refused with 429 (its accounts sign in as ever).
class SignInPage
{
public:
    static constexpr int kListedAccounts = 20;
    static constexpr int kSignUpBurst = 20;
    static constexpr double kSecondsPerSignUp = 30;

    SignInPage(const LoginStore &logins, const UserDirectory &users, const Clock &clock);

    void addRoutes(Router &router) const;

private:
    QHttpServerResponse show(const QString &provider, const QHttpServerRequest &request) const;
    QHttpServerResponse choose(const QString &provider, const QHttpServerRequest &request) const;
    QHttpServerResponse accountList(const QString &provider, const QString &loginId, const QString &error,
                                    QHttpServerResponse::StatusCode status) const;

    const LoginStore &m_logins;
    const UserDirectory &m_users;
    mutable RateLimiter m_signUps;
};
