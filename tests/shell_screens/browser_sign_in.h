#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QString>
#include <QTest>
#include <QUrl>
#include <QUrlQuery>

// The browser's part of the sign-in at the local backend: opens the backend's sign-in page and
// picks the account; returns the address the page sends the browser to (the app's callback),
// empty when the page did not answer.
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
