#include "demo_session.h"

#include "auth/authentication_stack.h"
#include "support/local_backend.h"
#include "support/recording_url_opener.h"
#include "support/task_runner.h"

#include <QTest>

bool signInDemoAccount(AuthenticationStack &stack, RecordingUrlOpener &browser, const QString &email)
{
    const qsizetype opened = browser.opened().size();
    auto signIn = stack.manager.signIn(OAuthProvider::google);
    if (!QTest::qWaitFor([&] { return browser.opened().size() > opened || signIn.isReady(); }, 10000)
        || browser.opened().size() == opened)
        return false;
    const QString callback = LocalBackend::chooseAccount(browser.opened().constLast(), email);
    stack.oauth.handleCallback(callback);
    return TestTasks::run(std::move(signIn)).succeeded()
        && stack.manager.authenticationState() == AuthenticationState::authenticated;
}
