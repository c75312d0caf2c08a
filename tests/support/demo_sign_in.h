#pragma once

#include "app/app_delegate.h"
#include "meetings/meeting_card.h"
#include "support/app_fixture.h"
#include "support/local_backend.h"

#include <QTest>

// Signs the fixture's authentication manager in as the account through the local backend's
// sign-in page, the way the browser and the callback do it; true when it is signed in.
inline bool signInThroughTheBrowser(AppFixture &app, const QString &email)
{
    AppDelegate delegate(app.authentication.oauth);
    auto signIn = app.authentication.manager.signIn(OAuthProvider::google);
    if (!QTest::qWaitFor([&] { return !app.browser.opened().isEmpty(); }, 10000))
        return false;
    const QString callback = LocalBackend::chooseAccount(app.browser.opened().constLast(), email);
    if (!callback.startsWith(QStringLiteral("verbalo://oauth")))
        return false;
    delegate.openUrls({callback});
    return QTest::qWaitFor(
        [&] { return app.authentication.manager.authenticationState() == AuthenticationState::authenticated; }, 10000);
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
