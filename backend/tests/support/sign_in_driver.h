#pragma once

#include "support/http_client.h"

#include <QString>

// Plays the app and the browser in the sign-in: asks for the login address with a fresh PKCE
// verifier, opens the sign-in page, picks (or signs up) an e-mail address and follows the
// redirect to its code; then exchanges the code.
class SignInDriver
{
public:
    struct Authorization
    {
        QString provider;
        QString redirectUri;
        QString verifier;
        QString state;
        QString loginId;
        QString code;          // from the redirect
        QString returnedState; // from the redirect
    };
    struct Session
    {
        QString accessToken;
        QString refreshToken;
        QJsonObject reply;
    };

    static constexpr auto kRedirectUri = "verbalo://oauth/callback";

    explicit SignInDriver(HttpClient &http);

    // Up to the login address; QTest failures are recorded when a step does not answer as expected.
    Authorization start(const QString &provider, const QString &redirectUri = QString::fromLatin1(kRedirectUri));
    // The choice on the sign-in page: the reply to the form (a redirect when it succeeds).
    HttpReply choose(const Authorization &authorization, const QString &email);
    // start, choose and the code and state read from the redirect.
    Authorization authorize(const QString &email, const QString &provider = QStringLiteral("google"));
    HttpReply exchange(const Authorization &authorization, const QString &provider, const QString &verifier,
                       const QString &state, const QString &redirectUri);
    HttpReply exchange(const Authorization &authorization);
    // The whole sign-in; empty tokens when it did not succeed.
    Session signIn(const QString &email, const QString &provider = QStringLiteral("google"));
    // The token refresh.
    HttpReply refresh(const QString &refreshToken);

private:
    HttpClient &m_http;
};
