/*
 * Tests how AppDelegate passes URLs handed to the app into a waiting OAuth sign-in. Each
 * incomingAddresses case starts a real OAuthService against a FakeBackend that answers the
 * login-address and callback requests, and waits until the service is waiting for a callback. It
 * then gives openUrls a URL list and checks both the activationRequested count and whether the
 * wait ended. The second test shows that with no sign-in started, openUrls still asks for
 * activation once.
 */
#include "app/app_delegate.h"
#include "auth/auth_api_service.h"
#include "auth/oauth_service.h"
#include "auth_replies.h"
#include "platform/clock/clock.h"
#include "support/fake_backend.h"
#include "support/recording_url_opener.h"
#include "support/task_runner.h"

#include <QJsonObject>
#include <QTest>

class AppDelegateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin which URLs count as a callback. The scheme must be verbalo or verbalo-dev and
    // the host exactly lowercase "oauth", with any path. Only the first URL of a list is looked
    // at, and an unaccepted first URL means no activation at all.
    void incomingAddresses_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::addColumn<bool>("handled");
        QTest::newRow("callback") << QStringList{"verbalo://oauth/callback?code=c1&state=st"} << true;
        QTest::newRow("development scheme, other path") << QStringList{"verbalo-dev://oauth/x/y?code=c1&state=st"} << true;
        QTest::newRow("only the first of two") << QStringList{"verbalo://oauth?code=c1&state=st", "https://x.test/"} << true;
        QTest::newRow("first of two is not a callback")
            << QStringList{"https://x.test/", "verbalo://oauth/callback?code=c1&state=st"} << false;
        QTest::newRow("scheme in upper case") << QStringList{"VERBALO://oauth/callback?code=c1&state=st"} << false;
        QTest::newRow("host in upper case") << QStringList{"verbalo://OAuth/callback?code=c1&state=st"} << false;
        QTest::newRow("other host") << QStringList{"verbalo://settings/callback?code=c1&state=st"} << false;
        QTest::newRow("web address") << QStringList{"https://oauth/callback?code=c1&state=st"} << false;
        QTest::newRow("no host") << QStringList{"verbalo:oauth?code=c1&state=st"} << false;
    }

    void incomingAddresses()
    {
        QFETCH(QStringList, urls);
        QFETCH(bool, handled);
        FakeBackend backend;
        RecordingUrlOpener browser;
        backend.setReply("POST", "/auth/login-url/google",
                         FakeReply::json(200, AuthReplies::authorization("https://a.test/", "st", 4'000'000'000)));
        backend.setReply("POST", "/auth/callback/google", FakeReply::json(200, AuthReplies::authentication("a")));
        SystemClock clock;
        AuthAPIService api(backend.baseURL());
        OAuthService oauth(api, clock);
        AppDelegate delegate(oauth);
        int activations = 0;
        connect(&delegate, &AppDelegate::activationRequested, this, [&] { ++activations; });

        auto signIn = oauth.signIn(OAuthProvider::google);
        // Waits until signIn has fetched the login address and is waiting, so the URLs below
        // arrive at a sign-in that can take them.
        QVERIFY(QTest::qWaitFor([&] { return oauth.isWaitingForCallback(); }));
        delegate.openUrls(urls);
        QCOMPARE(activations, handled ? 1 : 0);
        QCOMPARE(oauth.isWaitingForCallback(), !handled);
        // When the URL is not taken, the sign-in is still waiting. It is cancelled here instead of
        // being left pending while its objects are destroyed.
        if (!handled) {
            oauth.cancel();
            return;
        }
        QVERIFY(TestTasks::run(std::move(signIn)).succeeded());
        // The code in the callback URL, c1, must reach the backend in the callback request's JSON
        // body.
        QCOMPARE(backend.lastRequest().json().object().value("code").toString(), QStringLiteral("c1"));
    }

    // A callback with no sign-in waiting, or a later start without an address: the window comes
    // forward and nothing else happens.
    void activatesWithoutSignIn_data()
    {
        QTest::addColumn<QStringList>("urls");
        QTest::newRow("callback") << QStringList{"verbalo://oauth/callback?code=c&state=s"};
        QTest::newRow("later start without an address") << QStringList();
    }

    // No sign-in is started, so openUrls finds nothing waiting. Activation is still requested
    // exactly once, both for a callback URL and for an empty list.
    void activatesWithoutSignIn()
    {
        QFETCH(QStringList, urls);
        SystemClock clock;
        AuthAPIService api(QStringLiteral("http://127.0.0.1:1"));
        OAuthService oauth(api, clock);
        AppDelegate delegate(oauth);
        int activations = 0;
        connect(&delegate, &AppDelegate::activationRequested, this, [&] { ++activations; });
        delegate.openUrls(urls);
        QCOMPARE(activations, 1);
        QVERIFY(!oauth.isWaitingForCallback());
    }
};

QTEST_GUILESS_MAIN(AppDelegateTest)
#include "app_delegate_test.moc"
