/*
 * Runs a real backend executable as a child process and drives the app's sign-in objects against
 * it. A QNetworkAccessManager plays the browser, and a second launch of the app executable
 * delivers the callback through SingleInstance. initTestCase starts the backend once and reads its
 * listening address from standard output, and cleanupTestCase stops it. Each App bundles one run's
 * objects. Two App instances are created in turn on the same Secret Service item, so tokens
 * written by the first must be found by the second.
 */
#include "app/app_delegate.h"
#include "app/single_instance.h"
#include "auth/auth_api_service.h"
#include "auth/authentication_manager.h"
#include "auth/keychain_service.h"
#include "auth/oauth_service.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "platform/keychain/secret_service_keychain_item.h"
#include "support/recording_url_opener.h"
#include "support/task_runner.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

// The whole sign-in against the local backend: the login address, the backend's sign-in page
// answered as a browser would, the callback delivered by a second start of the app, the tokens in
// the real keychain, and the session restored by a fresh start.
class SignInIntegrationTest : public QObject
{
    Q_OBJECT

private:
    // The email submitted on the backend's sign-in form. The test checks that it comes back as the
    // signed-in user's email, both after sign-in and after the restart.
    static constexpr char kAccount[] = "alex.morgan@northwind-analytics.example";

    // The long-lived objects of one run of the app.
    struct App
    {
        // Makes this run's AuthenticationManager the shared authorization source and records the
        // email of each session it starts. The destructor clears the shared pointer, so a later
        // App never sees a destroyed manager.
        explicit App(const QString &baseURL)
            : api(baseURL)
        {
            AuthorizationSource::setShared(&manager);
            QObject::connect(&manager, &AuthenticationManager::sessionStarted,
                             [this](const User &user) { signedInEmail = user.email; });
        }
        ~App() { AuthorizationSource::setShared(nullptr); }

        // Members are built in declaration order, so each one exists before the members after it
        // that take it by reference. Reordering them would pass along an object not yet
        // constructed.
        SystemClock clock;
        TimerDelay delay;
        // A fixed service and key name, so the restarted App finds what the first one stored.
        SecretServiceKeychainItem item{QStringLiteral("com.verbalo.tests.sign-in.auth"), QStringLiteral("user_session")};
        KeychainService keychain{item, clock};
        AuthAPIService api;
        OAuthService oauth{api, clock};
        AuthenticationManager manager{keychain, api, oauth, clock, delay};
        QString signedInEmail;
    };

    QProcess m_backend;
    QTemporaryDir m_backendData;
    QString m_baseURL;
    QNetworkAccessManager m_browser;

    // Sends one request as a browser would but does not follow redirects, so a redirect's Location
    // can be read. A null formBody means a GET, and any other body means a form-encoded POST.
    // Location is written only when a pointer is given. An empty array comes back if the reply has
    // not finished within ten seconds.
    QByteArray fetch(QNetworkRequest request, const QByteArray &formBody, QByteArray *location)
    {
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        // The reply is owned here and deleted when fetch returns.
        std::unique_ptr<QNetworkReply> reply(formBody.isNull() ? m_browser.get(request) : m_browser.post(request, formBody));
        if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 10000))
            return {};
        if (location)
            *location = reply->rawHeader("Location");
        return reply->readAll();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_backendData.isValid());
        m_backend.setProgram(QStringLiteral(VERBALO_BACKEND_EXECUTABLE));
        // Port 0 lets the backend pick a free port, which it then reports on standard output. Its
        // data lives in a fresh temporary directory.
        m_backend.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                                m_backendData.path(), QStringLiteral("--fresh")});
        m_backend.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_backend.start();
        const QRegularExpression listening(QStringLiteral("Verbalo backend listening on (http://\\S+)"));
        QByteArray output;
        // Output is gathered across polls because the listening line may arrive in pieces. Waiting
        // ends early if the process exits, and the gathered output is shown if no address was
        // found.
        QVERIFY(QTest::qWaitFor(
            [&] {
                output += m_backend.readAllStandardOutput();
                const QRegularExpressionMatch match = listening.match(QString::fromUtf8(output));
                if (match.hasMatch())
                    m_baseURL = match.captured(1);
                return !m_baseURL.isEmpty() || m_backend.state() == QProcess::NotRunning;
            },
            20000));
        QVERIFY2(!m_baseURL.isEmpty(), output.constData());
    }

    void cleanupTestCase()
    {
        // Asks the backend to end first, and kills it only if it has not exited within five
        // seconds.
        m_backend.terminate();
        if (!m_backend.waitForFinished(5000))
            m_backend.kill();
    }

    void signInThroughTheBrowserAndRestart()
    {
        // This directory becomes the runtime directory for both SingleInstance and the second
        // start, so the two find each other there.
        QTemporaryDir runtime;
        RecordingUrlOpener browser;
        {
            App app(m_baseURL);
            // Clears any tokens left by an earlier run, so the sign-in starts from an empty
            // keychain.
            QVERIFY(TestTasks::run(app.keychain.deleteTokens()).succeeded());
            SingleInstance instance(runtime.path());
            // Starting with no URLs makes this process the running instance, which later starts
            // hand their URLs to.
            QCOMPARE(instance.start({}), SingleInstance::Role::Running);
            AppDelegate delegate(app.oauth);
            connect(&instance, &SingleInstance::urlsReceived, &delegate, &AppDelegate::openUrls);

            auto signIn = app.manager.signIn(OAuthProvider::google);
            // The sign-in must open exactly one address, the backend's login page, and stay
            // authenticating until the callback arrives.
            QTRY_COMPARE_WITH_TIMEOUT(browser.opened().size(), 1, 10000);
            QCOMPARE(app.manager.authenticationState(), AuthenticationState::authenticating);

            // The backend's page lists the demo accounts; choosing one redirects to the app.
            const QUrl page = browser.opened().constFirst();
            const QString html = QString::fromUtf8(fetch(QNetworkRequest(page), QByteArray(), nullptr));
            // The page's hidden login value is read out and sent back with the chosen email, as
            // submitting the form would.
            const QRegularExpressionMatch login = QRegularExpression(
                QStringLiteral("name=\"login\" value=\"([^\"]+)\"")).match(html);
            QVERIFY2(login.hasMatch(), qPrintable(html));
            QUrlQuery form;
            form.addQueryItem(QStringLiteral("login"), login.captured(1));
            form.addQueryItem(QStringLiteral("email"), QString::fromLatin1(kAccount));
            QByteArray callback;
            // The form is posted to the page address without its query. The callback URL is taken
            // from the redirect's Location header, since redirects are not followed.
            fetch(QNetworkRequest(page.adjusted(QUrl::RemoveQuery)), form.toString(QUrl::FullyEncoded).toUtf8(), &callback);
            QVERIFY2(callback.startsWith("verbalo://oauth/callback?"), callback.constData());

            // The desktop starts the app again with the callback; that start hands it over.
            QProcess secondStart;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
            secondStart.setProcessEnvironment(environment);
            // "--" ends option parsing, so the callback URL reaches the app as a plain argument.
            secondStart.start(QStringLiteral(VERBALO_APP_EXECUTABLE), {QStringLiteral("--"), QString::fromUtf8(callback)});
            QVERIFY(QTest::qWaitFor([&] { return secondStart.state() == QProcess::NotRunning; }, 20000));
            // The second start must exit cleanly; the sign-in completing afterwards shows that it
            // handed the URL over.
            QCOMPARE(secondStart.exitCode(), 0);

            QVERIFY(TestTasks::run(std::move(signIn)).succeeded());
            QCOMPARE(app.manager.authenticationState(), AuthenticationState::authenticated);
            QVERIFY(!app.manager.lastError());
            QCOMPARE(app.signedInEmail, QString::fromLatin1(kAccount));
            const auto stored = TestTasks::run(app.keychain.retrieveTokens());
            QCOMPARE(stored.value->kind, TokenValidationResult::Kind::Valid);
            // The keychain must hold the same access token the manager is now using.
            QCOMPARE(stored.value->tokens->accessToken, app.manager.currentTokens()->accessToken);
        }
        {
            // A fresh App on the same keychain entry: checkAuthenticationStatus must restore the
            // session from the stored tokens without a new sign-in, and signOut must leave the
            // keychain empty.
            App restarted(m_baseURL);
            QVERIFY(TestTasks::run(restarted.manager.checkAuthenticationStatus()).succeeded());
            QCOMPARE(restarted.manager.authenticationState(), AuthenticationState::authenticated);
            QCOMPARE(restarted.signedInEmail, QString::fromLatin1(kAccount));

            QVERIFY(TestTasks::run(restarted.manager.signOut()).succeeded());
            QCOMPARE(TestTasks::run(restarted.keychain.retrieveTokens()).value->kind, TokenValidationResult::Kind::Missing);
        }
    }
};

QTEST_MAIN(SignInIntegrationTest)
#include "sign_in_integration_test.moc"
