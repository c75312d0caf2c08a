/*
 * Tests the OAuth service's browser sign-in: asking the backend for a login address, opening it,
 * matching the callback and exchanging its code. The Fixture pins the clock at kNow and offerLogin
 * installs the same login reply for both providers, so every sign-in expects state "state-1"
 * unless a test overrides it. startSignIn runs a sign-in until it waits for the browser or has
 * ended; the test then feeds a callback or cancels. verifyIdle checks that a finished sign-in
 * keeps no PKCE parameters, state or provider.
 */
#include "auth/oauth_error.h"
#include "support/auth_replies.h"
#include "support/auth_fixture.h"
#include "support/task_runner.h"

#include <QJsonObject>
#include <QTest>

using ErrorCase = OAuthError::Case;
Q_DECLARE_METATYPE(OAuthError::Case)

class OAuthServiceTest : public QObject
{
    Q_OBJECT

private:
    // Fixed epoch seconds for the fake clock, so login expiries can be set relative to it.
    static constexpr qint64 kNow = 1'800'000'000;

    // The authentication stack with the clock at kNow; the sign-in under test is f.oauth.
    struct Fixture : AuthFixture
    {
        Fixture() { clock.set(QDateTime::fromSecsSinceEpoch(kNow, Qt::UTC)); }

        void offerLogin(const QString &url = QStringLiteral("https://accounts.test/sign-in?x=1"),
                        const QString &state = QStringLiteral("state-1"), qint64 expiresAt = kNow + 600)
        {
            backend.setReply("POST", "/auth/login-url/google",
                             FakeReply::json(200, AuthReplies::authorization(url, state, expiresAt)));
            backend.setReply("POST", "/auth/login-url/microsoft",
                             FakeReply::json(200, AuthReplies::authorization(url, state, expiresAt)));
        }

        // Starts a sign-in and lets it run until it waits for the browser (or has ended).
        QCoro::Task<AuthenticationResponse> startSignIn(OAuthProvider provider = OAuthProvider::google)
        {
            QCoro::Task<AuthenticationResponse> task = oauth.signIn(provider);
            // The wait's result is ignored; tests check what happened through the service and the
            // task.
            static_cast<void>(QTest::qWaitFor([&] { return oauth.isWaitingForCallback() || task.isReady(); }));
            return task;
        }
    };

    static void verifyIdle(const OAuthService &service)
    {
        QVERIFY(!service.currentPKCEParameters());
        QVERIFY(!service.currentState());
        QVERIFY(!service.currentProvider());
        QVERIFY(!service.isWaitingForCallback());
    }

private Q_SLOTS:
    void signInExchangesTheCallbackCode_data()
    {
        QTest::addColumn<OAuthProvider>("provider");
        QTest::addColumn<QString>("provider_path");
        QTest::newRow("google") << OAuthProvider::google << "google";
        QTest::newRow("microsoft") << OAuthProvider::microsoft << "microsoft";
    }

    // Only the first callback is taken; the second, arriving after it, causes no further exchange.
    // The exchange uses the decoded code, the callback's own redirect URI rather than the one sent
    // with the login request, and the same code verifier as the login request.
    void signInExchangesTheCallbackCode()
    {
        QFETCH(OAuthProvider, provider);
        QFETCH(QString, provider_path);
        Fixture f;
        f.offerLogin();
        f.backend.setReply("POST", "/auth/callback/" + provider_path, FakeReply::json(200, AuthReplies::authentication("a")));

        auto task = f.startSignIn(provider);
        QVERIFY(f.oauth.isWaitingForCallback());
        QCOMPARE(f.browser.opened(), QList<QUrl>{QUrl("https://accounts.test/sign-in?x=1")});
        f.oauth.handleCallback(QStringLiteral("verbalo-dev://oauth/done?code=the%2Bcode&state=state-1"));
        f.oauth.handleCallback(QStringLiteral("verbalo://oauth/callback?code=second&state=state-1"));
        const auto outcome = TestTasks::run(std::move(task));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->accessToken, QStringLiteral("a"));

        const auto logins = f.backend.requestsTo("POST", "/auth/login-url/" + provider_path);
        const auto exchanges = f.backend.requestsTo("POST", "/auth/callback/" + provider_path);
        QCOMPARE(logins.size(), 1);
        QCOMPARE(exchanges.size(), 1);
        const QJsonObject login = logins.first().json().object();
        QCOMPARE(login.value("redirect_uri").toString(), QStringLiteral("verbalo://oauth/callback"));
        const QJsonObject exchange = exchanges.first().json().object();
        QCOMPARE(exchange.value("code").toString(), QStringLiteral("the+code"));
        QCOMPARE(exchange.value("state").toString(), QStringLiteral("state-1"));
        QCOMPARE(exchange.value("redirect_uri").toString(), QStringLiteral("verbalo-dev://oauth/done"));
        QCOMPARE(exchange.value("code_verifier"), login.value("code_verifier"));
        verifyIdle(f.oauth);
    }

    // expiresAtMs is how far the expiry lies after the clock, in milliseconds; negative means
    // already past.
    void loginAddressChecks_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<qint64>("expiresAtMs"); // relative to now
        QTest::addColumn<bool>("opened");
        QTest::newRow("https") << "https://accounts.test/a" << qint64(1000) << true;
        QTest::newRow("expires exactly now") << "https://accounts.test/a" << qint64(0) << true;
        QTest::newRow("expired half a second ago") << "https://accounts.test/a" << qint64(-500) << false;
        QTest::newRow("http on loopback") << "http://127.0.0.1:8787/auth/sign-in" << qint64(1000) << true;
        QTest::newRow("http on localhost") << "http://localhost:8787/auth/sign-in" << qint64(1000) << true;
        // Plain http is accepted only on loopback and localhost.
        QTest::newRow("http elsewhere") << "http://accounts.test/a" << qint64(1000) << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << qint64(1000) << false;
        QTest::newRow("file") << "file:///etc/passwd" << qint64(1000) << false;
        QTest::newRow("custom scheme") << "verbalo://oauth/callback?code=x&state=y" << qint64(1000) << false;
        QTest::newRow("not an address") << "https://acc ounts.test/" << qint64(1000) << false;
    }

    void loginAddressChecks()
    {
        QFETCH(QString, url);
        QFETCH(qint64, expiresAtMs);
        QFETCH(bool, opened);
        Fixture f;
        // The clock stands half a second into a whole second, so "expires_at" can lie just behind it.
        const qint64 expiresAt = kNow + 10;
        // For the -500 row the clock reads (kNow + 10) * 1000 + 500 ms, half a second past an
        // expiry of kNow + 10 seconds, which is refused; at 0 the address is still opened.
        f.clock.set(QDateTime::fromMSecsSinceEpoch(expiresAt * 1000 - expiresAtMs, Qt::UTC));
        f.offerLogin(url, QStringLiteral("new-state"), expiresAt);

        auto task = f.startSignIn();
        QCOMPARE(f.browser.opened().size(), opened ? 1 : 0);
        if (opened) {
            QCOMPARE(f.oauth.currentState(), std::optional<QString>(QStringLiteral("new-state")));
            // Opened addresses are cancelled, so those rows end in userCancelled while refused
            // ones end in invalidAuthorizationURL.
            f.oauth.cancel();
        }
        const auto outcome = TestTasks::run(std::move(task));
        QCOMPARE(outcome.error<OAuthError>()->errorCase(),
                 opened ? ErrorCase::userCancelled : ErrorCase::invalidAuthorizationURL);
        if (!opened)
            QVERIFY(!f.oauth.currentState());
    }

    // State must match exactly, case included; a missing or valueless code is an invalid callback.
    void badCallbacks_data()
    {
        QTest::addColumn<QString>("callback");
        QTest::addColumn<ErrorCase>("error");
        QTest::newRow("state in other case") << "verbalo://oauth/callback?code=c&state=STATE-1" << ErrorCase::stateMismatch;
        QTest::newRow("other state") << "verbalo://oauth/callback?code=c&state=forged" << ErrorCase::stateMismatch;
        QTest::newRow("no code") << "verbalo://oauth/callback?state=state-1" << ErrorCase::invalidCallback;
        QTest::newRow("code without value") << "verbalo://oauth/callback?code&state=state-1" << ErrorCase::invalidCallback;
    }

    void badCallbacks()
    {
        QFETCH(QString, callback);
        QFETCH(ErrorCase, error);
        Fixture f;
        f.offerLogin();
        auto task = f.startSignIn();
        f.oauth.handleCallback(callback);
        const auto outcome = TestTasks::run(std::move(task));
        QCOMPARE(outcome.error<OAuthError>()->errorCase(), error);
        // A bad callback ends the sign-in without asking the backend to exchange anything.
        QVERIFY(f.backend.requestsTo("POST", "/auth/callback/google").isEmpty());
    }

    void backToLoginCancels()
    {
        Fixture f;
        f.offerLogin();
        auto task = f.startSignIn();
        f.oauth.cancel();
        QCOMPARE(TestTasks::run(std::move(task)).error<OAuthError>()->description(), QStringLiteral("Sign in was cancelled"));
        verifyIdle(f.oauth);
    }

    // A second sign-in cancels the one waiting for the browser; the second then gets the same
    // offered state and finishes with the microsoft exchange.
    void secondSignInEndsTheWaitingOne()
    {
        Fixture f;
        f.offerLogin();
        f.backend.setReply("POST", "/auth/callback/microsoft", FakeReply::json(200, AuthReplies::authentication("m")));
        auto first = f.startSignIn(OAuthProvider::google);
        auto second = f.oauth.signIn(OAuthProvider::microsoft);
        QCOMPARE(TestTasks::run(std::move(first)).error<OAuthError>()->errorCase(), ErrorCase::userCancelled);
        QTRY_VERIFY(f.oauth.isWaitingForCallback());
        f.oauth.handleCallback(QStringLiteral("verbalo://oauth/callback?code=c&state=state-1"));
        QCOMPARE(TestTasks::run(std::move(second)).value->accessToken, QStringLiteral("m"));
    }

    // Cancelling before the login-address reply arrives ends the sign-in with nothing opened.
    void backToLoginWhileAskingForTheLoginAddressOpensNothing()
    {
        Fixture f;
        f.offerLogin();
        auto task = f.oauth.signIn(OAuthProvider::google);
        f.oauth.cancel();
        QCOMPARE(TestTasks::run(std::move(task)).error<OAuthError>()->errorCase(), ErrorCase::userCancelled);
        QVERIFY(f.browser.opened().isEmpty());
        verifyIdle(f.oauth);
    }

    // The first sign-in is cancelled before its login address arrives, so only the second opens
    // the browser, once.
    void secondSignInWhileTheFirstAsksForTheLoginAddress()
    {
        Fixture f;
        f.offerLogin();
        f.backend.setReply("POST", "/auth/callback/microsoft", FakeReply::json(200, AuthReplies::authentication("m")));
        auto first = f.oauth.signIn(OAuthProvider::google);
        auto second = f.oauth.signIn(OAuthProvider::microsoft);
        QCOMPARE(TestTasks::run(std::move(first)).error<OAuthError>()->errorCase(), ErrorCase::userCancelled);
        QTRY_VERIFY(f.oauth.isWaitingForCallback());
        QCOMPARE(f.browser.opened().size(), 1);
        f.oauth.handleCallback(QStringLiteral("verbalo://oauth/callback?code=c&state=state-1"));
        QCOMPARE(TestTasks::run(std::move(second)).value->accessToken, QStringLiteral("m"));
        verifyIdle(f.oauth);
    }

    // With no sign-in in progress a callback changes nothing and sends no request.
    void callbackWithoutSignInIsIgnored()
    {
        Fixture f;
        f.oauth.handleCallback(QStringLiteral("verbalo://oauth/callback?code=c&state=s"));
        verifyIdle(f.oauth);
        QVERIFY(f.backend.requests().isEmpty());
    }
};

QTEST_GUILESS_MAIN(OAuthServiceTest)
#include "tst_oauth_service.moc"
