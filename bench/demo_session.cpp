/*
 * Starts the local backend and signs a demo account in through the stack's browser sign-in, so
 * benchmarks begin from an authenticated stack. The session's members are built in declaration
 * order, so the backend exists before the fixture asks for its address. The clock is set before
 * the sign-in runs. Either failure ends the program.
 */
#include "demo_session.h"

#include "auth/authentication_stack.h"
#include "support/local_backend.h"
#include "support/recording_url_opener.h"
#include "support/task_runner.h"

#include <QDateTime>
#include <QTest>

namespace {

// The backend's address; ends the program when it did not start.
QString startedUrl(LocalBackend &backend)
{
    // An empty address means the backend never came up, and its captured output goes into the
    // fatal message.
    if (backend.url().isEmpty())
        qFatal("the local backend did not start: %s", backend.output().constData());
    return backend.url();
}

} // namespace

bool signInDemoAccount(AuthenticationStack &stack, RecordingUrlOpener &browser, const QString &email)
{
    // The count of pages opened before this sign-in, so that a new page can be told from older
    // ones.
    const qsizetype opened = browser.opened().size();
    auto signIn = stack.manager.signIn(OAuthProvider::google);
    // Waits up to 10 seconds for a new page or for the task to finish; if no page opened, the
    // sign-in cannot go on.
    if (!QTest::qWaitFor([&] { return browser.opened().size() > opened || signIn.isReady(); }, 10000)
        || browser.opened().size() == opened)
        return false;
    // Answers the newest page as the chosen account would, giving the callback address the OAuth
    // handler then completes.
    const QString callback = LocalBackend::chooseAccount(browser.opened().constLast(), email);
    stack.oauth.handleCallback(callback);
    return TestTasks::run(std::move(signIn)).succeeded()
        && stack.manager.authenticationState() == AuthenticationState::authenticated;
}

SignedInDemoSession::SignedInDemoSession()
    : auth(startedUrl(backend))
{
    auth.clock.set(QDateTime::currentDateTimeUtc()); // the backend's sign-in expires by the real clock
    if (!signInDemoAccount(auth, auth.browser))
        qFatal("the demo account could not sign in");
}
