#pragma once

#include "app/app_delegate.h"
#include "app_fixture.h"
#include "local_backend.h"

#include <QTest>

// Signs the fixture's authentication manager in as the account through the local backend's
// sign-in page, the way the browser and the callback do it; true when it is signed in.
inline bool signInThroughTheBrowser(AppFixture &app, const QString &email)
{
    AppDelegate delegate(app.oauth);
    auto signIn = app.authManager.signIn(OAuthProvider::google);
    if (!QTest::qWaitFor([&] { return !app.browser.opened().isEmpty(); }, 10000))
        return false;
    const QString callback = LocalBackend::chooseAccount(app.browser.opened().constLast(), email);
    if (!callback.startsWith(QStringLiteral("verbalo://oauth")))
        return false;
    delegate.openUrls({callback});
    return QTest::qWaitFor([&] { return app.authManager.authenticationState() == AuthenticationState::authenticated; }, 10000);
}
