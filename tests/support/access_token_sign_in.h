#pragma once

#include "auth/auth_api_service.h"
#include "support/local_backend.h"
#include "support/task_runner.h"

#include <QNetworkAccessManager>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

// Signs in as the account with the app's own sign-in client, choosing it on the local backend's
// sign-in page as the browser would; its access token, or an empty text when a step fails.
inline QString accessTokenThroughSignInPage(QNetworkAccessManager &network, const QString &backendUrl,
                                            const QString &email)
{
    const QString redirectUri = QStringLiteral("verbalo://oauth/callback");
    AuthAPIService auth(network, backendUrl);
    const QString verifier = QUuid::createUuid().toString(QUuid::Id128) + QUuid::createUuid().toString(QUuid::Id128);
    const auto authorize = TestTasks::run(auth.getGoogleAuthorizationURL(redirectUri, verifier));
    if (!authorize.succeeded())
        return {};
    const QString callback = LocalBackend::chooseAccount(QUrl(authorize.value->authorizationUrl), email);
    const QUrlQuery query(QUrl(callback).query());
    const auto session = TestTasks::run(auth.exchangeGoogleCallback(query.queryItemValue(QStringLiteral("code")), verifier,
                                                                    query.queryItemValue(QStringLiteral("state")),
                                                                    redirectUri));
    return session.succeeded() ? session.value->accessToken : QString();
}
