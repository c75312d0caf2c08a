#pragma once

#include "app/app_delegate.h"
#include "meetings/meeting_card.h"
#include "support/app_fixture.h"
#include "support/local_backend.h"

#include <QTest>

// The browser's part of a sign-in the app began: once the app has opened an address beyond the
// `openedBefore` it had opened before, the account is chosen on the local backend's sign-in page
// and the browser hands the answer to `delegate`; false when nothing opened in time or the page
// did not send the browser back to the app.
inline bool chooseInTheBrowser(AppFixture &app, AppDelegate &delegate, qsizetype openedBefore, const QString &email,
                               int timeoutMs = 10000)
{
    if (!QTest::qWaitFor([&] { return app.browser.opened().size() > openedBefore; }, timeoutMs))
        return false;
    const QString callback = LocalBackend::chooseAccount(app.browser.opened().constLast(), email);
    if (!callback.startsWith(QStringLiteral("verbalo://oauth")))
        return false;
    delegate.openUrls({callback});
    return true;
}

// Signs the fixture's authentication manager in as the account through the local backend's
// sign-in page, the way the browser and the callback do it; true when it is signed in.
inline bool signInThroughTheBrowser(AppFixture &app, const QString &email)
{
    AppDelegate delegate(app.authentication.oauth);
    const qsizetype opened = app.browser.opened().size();
    auto signIn = app.authentication.manager.signIn(OAuthProvider::google);
    return chooseInTheBrowser(app, delegate, opened, email)
        && QTest::qWaitFor(
               [&] { return app.authentication.manager.authenticationState() == AuthenticationState::authenticated; },
               10000);
}

// The local backend, started with the options, and the app signed in to it through the browser
// as the demo user; the app's clock is at the real time, by which the backend's sign-in expires.
struct SignedInApp
{
    static constexpr auto kDemoUserEmail = "alex.morgan@northwind-analytics.example";

    explicit SignedInApp(const QStringList &backendOptions = {})
        : server(backendOptions)
        , app(server.url())
    {
        app.clock.set(QDateTime::currentDateTimeUtc());
        signedIn = !server.url().isEmpty() && signInThroughTheBrowser(app, QString::fromLatin1(kDemoUserEmail));
    }

    LocalBackend server;
    AppFixture app;
    bool signedIn = false;
};

// The app started again after `earlier` signed in: the same backend, the session kept in the
// keychain, the clock where it was, the tutorial already seen.
struct RestartedApp
{
    explicit RestartedApp(const SignedInApp &earlier)
        : app(earlier.server.url())
    {
        app.clock.set(earlier.app.clock.now());
        app.onboardingState.setHasCompletedTutorial(true);
        app.item.setStored(earlier.app.item.stored());
    }

    AppFixture app;
};

// The card of the first past meeting shown in `window` with a calendar event, notes and a
// customer's domain (one with a preparation), or none.
inline MeetingCard *meetingCardWithPreparation(const QWidget *window)
{
    for (MeetingCard *card : window->findChildren<MeetingCard *>()) {
        const Meeting &meeting = card->meeting();
        if (meeting.calendarEvent && !meeting.meetingNotes.isEmpty() && !meeting.meetingCustomerDomains.isEmpty())
            return card;
    }
    return nullptr;
}
