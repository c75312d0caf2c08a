/*
 * Drives the sign-in through the backend's endpoints in order: start asks for the login address
 * with a new verifier, choose posts the sign-in form, authorize reads the code and state from the
 * redirect, and exchange trades them for tokens. signIn runs all of these, and Authorization
 * carries what each step learned to the next.
 */
#include "support/sign_in_driver.h"

#include "accounts/secrets.h"

#include <QTest>
#include <QUrlQuery>

SignInDriver::SignInDriver(HttpClient &http)
    : m_http(http)
{
}

SignInDriver::Authorization SignInDriver::start(const QString &provider, const QString &redirectUri)
{
    Authorization authorization{provider, redirectUri, Secrets::randomToken(), {}, {}, {}, {}};
    const HttpReply reply = m_http.post(QStringLiteral("/auth/login-url/") + provider,
                                        {{QStringLiteral("redirect_uri"), redirectUri},
                                         {QStringLiteral("code_verifier"), authorization.verifier}});
    // QCOMPARE returns from the enclosing function when it fails, so it is wrapped in a lambda:
    // the failure is recorded while start still returns what it has.
    [&] { QCOMPARE(reply.status, 200); }();
    authorization.state = reply.object().value(QStringLiteral("state")).toString();
    const QUrl page(reply.object().value(QStringLiteral("authorization_url")).toString());
    // The login identifier travels as the login query item of the sign-in page's address, and
    // choose posts it back.
    authorization.loginId = QUrlQuery(page).queryItemValue(QStringLiteral("login"), QUrl::FullyDecoded);
    return authorization;
}

HttpReply SignInDriver::choose(const Authorization &authorization, const QString &email)
{
    // Sent as a browser form without a bearer token, with both values percent-encoded.
    const QByteArray form = "login=" + QUrl::toPercentEncoding(authorization.loginId) +
                            "&email=" + QUrl::toPercentEncoding(email);
    return m_http.send("POST", QStringLiteral("/auth/provider/") + authorization.provider, form, {},
                       QByteArrayLiteral("application/x-www-form-urlencoded"));
}

SignInDriver::Authorization SignInDriver::authorize(const QString &email, const QString &provider)
{
    Authorization authorization = start(provider);
    const HttpReply reply = choose(authorization, email);
    [&] { QCOMPARE(reply.status, 302); }();
    const QString location = QString::fromUtf8(reply.header("Location"));
    [&] { QVERIFY2(location.startsWith(authorization.redirectUri + QLatin1Char('?')), qPrintable(location)); }();
    // For a Location of redirectUri?code=c1&state=s1, this yields code c1 and returnedState s1.
    const QUrlQuery query(location.mid(location.indexOf(QLatin1Char('?')) + 1));
    authorization.code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    authorization.returnedState = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded);
    return authorization;
}

HttpReply SignInDriver::exchange(const Authorization &authorization, const QString &provider,
                                 const QString &verifier, const QString &state, const QString &redirectUri)
{
    return m_http.post(QStringLiteral("/auth/callback/%1?app_version=1.0.0").arg(provider),
                       {{QStringLiteral("code"), authorization.code},
                        {QStringLiteral("code_verifier"), verifier},
                        {QStringLiteral("state"), state},
                        {QStringLiteral("redirect_uri"), redirectUri}});
}

HttpReply SignInDriver::exchange(const Authorization &authorization)
{
    // The state returned by the redirect is sent, not the one start received, so the exchange
    // carries what came back through the browser. The five-argument form lets a test change any
    // one of these values.
    return exchange(authorization, authorization.provider, authorization.verifier, authorization.returnedState,
                    authorization.redirectUri);
}

SignInDriver::Session SignInDriver::signIn(const QString &email, const QString &provider)
{
    const HttpReply reply = exchange(authorize(email, provider));
    [&] { QCOMPARE(reply.status, 200); }();
    const QJsonObject object = reply.object();
    return {object.value(QStringLiteral("access_token")).toString(),
            object.value(QStringLiteral("refresh_token")).toString(), object};
}

HttpReply SignInDriver::refresh(const QString &refreshToken)
{
    return m_http.post(QStringLiteral("/auth/refresh"), {{QStringLiteral("refresh_token"), refreshToken}});
}
