#include "app/app_delegate.h"
#include "app/single_instance.h"
#include "auth/authentication_stack.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "platform/keychain/secret_service_keychain_item.h"
#include "support/local_backend.h"
#include "support/task_runner.h"
#include "support/test_paths.h"
#include "support/test_platform.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The whole sign-in against the local backend: the login address, the backend's sign-in page
// answered as a browser would, the callback delivered by a second start of the app, the tokens in
// the real keychain, and the session restored by a fresh start.
class SignInIntegrationTest : public QObject
{
    Q_OBJECT

private:
    static constexpr char kAccount[] = "alex.morgan@northwind-analytics.example";

    // The sign-in services of one run of the app, on the real clock, timers and keychain.
    struct App
    {
        App(QNetworkAccessManager &network, const QString &baseURL)
            : stack(network, baseURL, clock, delay, item)
        {
            QObject::connect(&stack.manager, &AuthenticationManager::sessionStarted,
                             [this](const User &user) { signedInEmail = user.email; });
        }

        SystemClock clock;
        TimerDelay delay;
        SecretServiceKeychainItem item{QStringLiteral("com.verbalo.tests.sign-in.auth"), QStringLiteral("user_session")};
        AuthenticationStack stack;
        QString signedInEmail;
    };

    std::unique_ptr<LocalBackend> m_backend;

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<LocalBackend>();
        QVERIFY2(!m_backend->url().isEmpty(), m_backend->output().constData());
    }

    void cleanupTestCase() { m_backend.reset(); }

    void signInThroughTheBrowserAndRestart()
    {
        QTemporaryDir runtime;
        TestPlatform platform;
        RecordingUrlOpener &browser = platform.browser;
        {
            App app(platform.network, m_backend->url());
            QVERIFY(TestTasks::run(app.stack.keychain.deleteTokens()).succeeded());
            SingleInstance instance(runtime.path());
            QCOMPARE(instance.start({}), SingleInstance::Role::Running);
            AppDelegate delegate(app.stack.oauth);
            connect(&instance, &SingleInstance::urlsReceived, &delegate, &AppDelegate::openUrls);

            auto signIn = app.stack.manager.signIn(OAuthProvider::google);
            QTRY_COMPARE_WITH_TIMEOUT(browser.opened().size(), 1, 10000);
            QCOMPARE(app.stack.manager.authenticationState(), AuthenticationState::authenticating);

            // The backend's page lists the demo accounts; choosing one redirects to the app.
            const QString callback = LocalBackend::chooseAccount(browser.opened().constFirst(), QString::fromLatin1(kAccount));
            QVERIFY2(callback.startsWith(QStringLiteral("verbalo://oauth/callback?")), qPrintable(callback));

            // The desktop starts the app again with the callback; that start hands it over.
            QProcess secondStart;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            secondStart.setProcessEnvironment(environment);
            secondStart.start(TestPaths::appExecutable(), {QStringLiteral("--"), callback});
            QVERIFY(QTest::qWaitFor([&] { return secondStart.state() == QProcess::NotRunning; }, 20000));
            QCOMPARE(secondStart.exitCode(), 0);

            QVERIFY(TestTasks::run(std::move(signIn)).succeeded());
            QCOMPARE(app.stack.manager.authenticationState(), AuthenticationState::authenticated);
            QVERIFY(!app.stack.manager.lastError());
            QCOMPARE(app.signedInEmail, QString::fromLatin1(kAccount));
            const auto stored = TestTasks::run(app.stack.keychain.retrieveTokens());
            QCOMPARE(stored.value->kind, TokenValidationResult::Kind::Valid);
            QCOMPARE(stored.value->tokens->accessToken, app.stack.manager.currentTokens()->accessToken);
        }
        {
            App restarted(platform.network, m_backend->url());
            QVERIFY(TestTasks::run(restarted.stack.manager.checkAuthenticationStatus()).succeeded());
            QCOMPARE(restarted.stack.manager.authenticationState(), AuthenticationState::authenticated);
            QCOMPARE(restarted.signedInEmail, QString::fromLatin1(kAccount));

            QVERIFY(TestTasks::run(restarted.stack.manager.signOut()).succeeded());
            QCOMPARE(TestTasks::run(restarted.stack.keychain.retrieveTokens()).value->kind, TokenValidationResult::Kind::Missing);
        }
    }
};

QTEST_MAIN(SignInIntegrationTest)
#include "tst_sign_in_integration.moc"
