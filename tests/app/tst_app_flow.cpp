/*
 * Drives the whole app in a shown main window against a local backend process, checking each
 * screen by its object name and saving screenshots along the way. The first test runs once per
 * colour scheme: loading, sign-in through the backend's account page and a callback URL handed to
 * the delegate, the main layout, then deletion of the user from settings, which must end on the
 * registration start with local state cleared. The second restarts an app from a kept session
 * while the backend is stopped and expects a network error on the sign-in screen. Once the backend
 * is back, "Try Again" must reach the main layout.
 */
#include "app/app_delegate.h"
#include "app/main_window.h"
#include "app/root_view.h"
#include "app/startup_task.h"
#include "support/app_fixture.h"
#include "support/demo_sign_in.h"
#include "support/local_backend.h"
#include "support/metatypes.h"
#include "support/screenshot.h"
#include "ui/appearance.h"
#include "ui/elided_label.h"

#include "ui/destructive_confirmation.h"
#include "ui/liquid_glass_button.h"
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {
// The account chosen on the backend's sign-in page; its profile is what the main layout must show
// as name and company.
constexpr auto kDemoUserEmail = "alex.morgan@northwind-analytics.example";
} // namespace

class AppFlowTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    // One row per colour scheme, so every screenshot below is saved once for each scheme.
    void signInSettingsAndAccountDeletion_data() { addColourSchemeRows(); }

    void signInSettingsAndAccountDeletion()
    {
        QFETCH(ColorScheme, scheme);
        LocalBackend server;
        // An empty URL means the backend did not start; its output then becomes the failure
        // message.
        QVERIFY2(!server.url().isEmpty(), server.output().constData());
        AppFixture app(server.url());
        app.appearance.setForcedScheme(scheme);
        app.clock.set(QDateTime::currentDateTimeUtc()); // the backend's sign-in expires by the real clock
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        // Receives the callback URL below the way the platform would pass an opened link to the
        // app.
        AppDelegate delegate(app.authentication.oauth);

        MainWindow window(app.context());
        window.show();
        QCOMPARE(window.objectName(), QStringLiteral("main"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Verbalo"));
        // Kept in a variable until the test ends, so the startup task is not dropped while the
        // window waits on it.
        auto startup = runStartupTask(&app.authentication.manager, &app.keptSpeechRecovery, &app.meetingSessionManager);
        // Checked before the delay elapses, so the loading screen is seen while the check is still
        // waiting.
        QVERIFY(visibleChild(&window, QStringLiteral("LoadingAuthStateView")));
        saveScreenshot(&window, QStringLiteral("checking"), scheme);
        app.delay.elapse();
        QVERIFY(QTest::qWaitFor(
            [&] { return app.authentication.manager.authenticationState() == AuthenticationState::unauthenticated; }));
        QVERIFY(QTest::qWaitFor([&] { return visibleChild(&window, QStringLiteral("LoginView")) != nullptr; }));
        saveScreenshot(&window, QStringLiteral("sign-in"), scheme);
        auto *google = qobject_cast<QAbstractButton *>(visibleChild(&window, QStringLiteral("Continue with Google")));
        QVERIFY(google);
        // The signed-out window at its smallest, the keyboard on the first sign-in button.
        const QSize shown = window.size();
        // The old size is restored right after the screenshot so the later steps run at the normal
        // size.
        window.resize(window.minimumSize());
        google->setFocus(Qt::TabFocusReason);
        saveScreenshot(&window, QStringLiteral("sign-in-smallest-with-focus"), scheme);
        window.resize(shown);

        // Sign in with the demo account through the backend's sign-in page.
        QTest::mouseClick(google, Qt::LeftButton);
        QVERIFY(visibleChild(&window, QStringLiteral("AuthenticationOngoingView")));
        saveScreenshot(&window, QStringLiteral("waiting-for-browser"), scheme);
        // Waits up to 10 s; on failure it reports the manager's last error if there is one, else
        // the backend's output.
        QVERIFY2(QTest::qWaitFor([&] { return !app.browser.opened().isEmpty(); }, 10000),
                 qPrintable(app.authentication.manager.lastError()
                                ? app.authentication.manager.lastError()->description()
                                : server.output()));
        const QString callback =
            LocalBackend::chooseAccount(app.browser.opened().first(), QString::fromLatin1(kDemoUserEmail));
        QVERIFY2(callback.startsWith(QStringLiteral("verbalo://oauth")), qPrintable(callback));
        delegate.openUrls({callback});
        QVERIFY(QTest::qWaitFor(
            [&] { return app.authentication.manager.authenticationState() == AuthenticationState::authenticated; },
            10000));

        // The main layout with the user's name and company.
        QVERIFY(QTest::qWaitFor([&] { return visibleChild(&window, QStringLiteral("MainLayoutView")) != nullptr; }));
        // The keyboard is on the new screen, not lost with the screen that waited for the browser.
        QWidget *focused = window.focusWidget();
        // The focus must be inside the main layout; the failure message names the focused widget
        // or says none has it.
        QVERIFY2(focused && focused->isVisible()
                     && visibleChild(&window, QStringLiteral("MainLayoutView"))->isAncestorOf(focused),
                 focused ? qPrintable(focused->objectName()) : "nothing has the focus");
        QCOMPARE(window.findChild<ElidedLabel *>(QStringLiteral("userName"))->text(), QStringLiteral("Alex Morgan"));
        QCOMPARE(window.findChild<ElidedLabel *>(QStringLiteral("companyName"))->text(),
                 QStringLiteral("Northwind Analytics"));
        // The main layout raises the window's minimum to at least 1200 by 800.
        QVERIFY(window.minimumSize().width() >= 1200 && window.minimumSize().height() >= 800);
        QVERIFY(app.detectionOrchestrator.isRunning());
        saveScreenshot(&window, QStringLiteral("main-layout"), scheme);

        // Account settings: delete the user, confirmed in the alert.
        QTest::mouseClick(qobject_cast<QPushButton *>(visibleChild(&window, QStringLiteral("Account settings"))),
                          Qt::LeftButton);
        QVERIFY(visibleChild(&window, QStringLiteral("SettingsView")));
        saveScreenshot(&window, QStringLiteral("settings"), scheme);
        // The row is found by its label; the button to press is its first QPushButton child.
        auto *deleteAccount = visibleChild(&window, QStringLiteral("Delete my user"))->findChild<QPushButton *>();
        QTest::mouseClick(deleteAccount, Qt::LeftButton);
        // The alert is looked up among all children by its object name, not just the visible ones.
        auto *alert = window.findChild<DestructiveConfirmation *>(QStringLiteral("delete_user"));
        QVERIFY(alert);
        saveScreenshot(&window, QStringLiteral("delete-user-confirmation"), scheme);
        QTest::mouseClick(alert->confirmButton(), Qt::LeftButton);

        QVERIFY(QTest::qWaitFor(
            [&] { return app.authentication.manager.authenticationState() == AuthenticationState::unauthenticated; },
            10000));
        // Deleting the user signs out and resets the onboarding flags, so the registration start
        // shows rather than sign-in.
        QVERIFY(!app.appState.currentUser());
        QVERIFY(!app.onboardingState.hasCompletedRegistration());
        QVERIFY(!app.onboardingState.hasCompletedTutorial());
        QVERIFY(!app.detectionOrchestrator.isRunning());
        // Nothing is kept for a next start, unlike the stored item the second test relies on.
        QVERIFY(!app.item.stored());
        QVERIFY(QTest::qWaitFor([&] { return visibleChild(&window, QStringLiteral("RegisterStartView")) != nullptr; }));
        QVERIFY(!visibleChild(&window, QStringLiteral("MainLayoutView")));
    }

    // A start with a kept session while the backend is down: "Checking authentication...", then
    // the sign-in screen with the network error and "Try Again", also on an installation where no
    // company was registered; once the backend is back, "Try Again" opens the main layout.
    void aKeptSessionStartedWithTheBackendDownCanTryAgain()
    {
        // Signs in a first app with its own backend and keeps its stored session; the restarted
        // fixture starts from that session like a second launch.
        SignedInApp earlier;
        QVERIFY(earlier.signedIn);
        QVERIFY(earlier.app.item.stored());
        RestartedApp restarted(earlier);
        AppFixture &app = restarted.app;
        // Stopped only after the restart is built, so the startup check meets a backend that does
        // not answer.
        earlier.server.stop();

        MainWindow window(app.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto startup = runStartupTask(&app.authentication.manager, &app.keptSpeechRecovery, &app.meetingSessionManager);
        QVERIFY(visibleChild(&window, QStringLiteral("LoadingAuthStateView")));
        app.delay.elapse();
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("signInError")), 10000);
        QVERIFY(visibleChild(&window, QStringLiteral("LoginView")));
        // The kept session leads to the sign-in screen with the error, not to the registration
        // start.
        QVERIFY(!visibleChild(&window, QStringLiteral("RegisterStartView")));
        QCOMPARE(qobject_cast<QLabel *>(visibleChild(&window, QStringLiteral("signInError")))->text(),
                 QStringLiteral("Network error occurred during authentication."));
        auto *retry = qobject_cast<QAbstractButton *>(visibleChild(&window, QStringLiteral("retrySignIn")));
        QVERIFY(retry);

        // The same backend comes back, so the kept session is accepted on the retry.
        QVERIFY(earlier.server.restart());
        QTest::mouseClick(retry, Qt::LeftButton);
        // A retry goes back through the loading screen and waits on the delay again.
        QVERIFY(visibleChild(&window, QStringLiteral("LoadingAuthStateView")));
        app.delay.elapse();
        QTRY_VERIFY_WITH_TIMEOUT(visibleChild(&window, QStringLiteral("MainLayoutView")), 10000);
        QCOMPARE(app.authentication.manager.authenticationState(), AuthenticationState::authenticated);
        QVERIFY(!app.authentication.manager.lastError());
    }
};

// Creates the application object and runs each private slot in turn, its _data rows first.
QTEST_MAIN(AppFlowTest)
#include "tst_app_flow.moc"
