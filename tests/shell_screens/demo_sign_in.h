#pragma once

#include "app/app_delegate.h"
#include "app_fixture.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QUrlQuery>

// The browser's part of the sign-in: opens the backend's sign-in page and picks the account;
// returns the address the page sends the browser to (the app's callback).
inline QString chooseAccount(const QUrl &signInPage, const QString &email)
{
    QNetworkAccessManager network;
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    const auto finish = [](QNetworkReply *reply) {
        (void)QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000);
        reply->deleteLater();
        return reply;
    };
    QNetworkReply *page = finish(network.get(QNetworkRequest(signInPage)));
    if (page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return {};
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("login"), QUrlQuery(signInPage).queryItemValue(QStringLiteral("login")));
    form.addQueryItem(QStringLiteral("email"), email);
    QNetworkRequest choose(signInPage.adjusted(QUrl::RemoveQuery));
    choose.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply *chosen = finish(network.post(choose, form.toString(QUrl::FullyEncoded).toUtf8()));
    return QString::fromUtf8(chosen->rawHeader("Location"));
}

// Signs the fixture's authentication manager in as the account through the local backend's
// sign-in page, the way the browser and the callback do it; true when it is signed in.
inline bool signInThroughTheBrowser(AppFixture &app, const QString &email)
{
    AppDelegate delegate(app.oauth);
    auto signIn = app.authManager.signIn(OAuthProvider::google);
    if (!QTest::qWaitFor([&] { return !app.browser.opened().isEmpty(); }, 10000))
        return false;
    const QString callback = chooseAccount(app.browser.opened().constLast(), email);
    if (!callback.startsWith(QStringLiteral("verbalo://oauth")))
        return false;
    delegate.openUrls({callback});
    return QTest::qWaitFor([&] { return app.authManager.authenticationState() == AuthenticationState::authenticated; }, 10000);
}
