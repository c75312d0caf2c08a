#include "app/main_layout_view.h"
#include "app/main_window.h"
#include "app/root_view.h"
#include "support/app_fixture.h"
#include "support/task_runner.h"
#include "support/metatypes.h"
#include "ui/appearance.h"

#include <QPushButton>
#include <QTest>


class RootViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    void stateChoosesTheScreen_data()
    {
        QTest::addColumn<AuthenticationState>("state");
        QTest::addColumn<bool>("hasCompany");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("tutorialDone");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");

        const QStringList everything{QStringLiteral("LoadingAuthStateView"), QStringLiteral("AuthenticationOngoingView"),
                                     QStringLiteral("RegisterStartView"), QStringLiteral("LoginView"),
                                     QStringLiteral("Create Your Company"), QStringLiteral("MainLayoutView"),
                                     QStringLiteral("Tutorial")};
        const auto others = [&](const QStringList &shown) {
            QStringList rest = everything;
            for (const QString &name : shown)
                rest.removeAll(name);
            return rest;
        };
        const auto row = [&](const char *name, AuthenticationState state, bool company, bool registered, bool tutorial,
                             const QStringList &shown) {
            QTest::newRow(name) << state << company << registered << tutorial << shown << others(shown);
        };
        row("checking", AuthenticationState::checking, true, true, true, {QStringLiteral("LoadingAuthStateView")});
        row("authenticating", AuthenticationState::authenticating, false, false, true, {QStringLiteral("AuthenticationOngoingView")});
        row("signed out, fresh installation", AuthenticationState::unauthenticated, false, false, false,
            {QStringLiteral("RegisterStartView")});
        row("signed out, registered before", AuthenticationState::unauthenticated, false, true, false, {QStringLiteral("LoginView")});
        row("signed in without company", AuthenticationState::authenticated, false, true, false,
            {QStringLiteral("Create Your Company")});
        row("signed in, tutorial pending", AuthenticationState::authenticated, true, true, false,
            {QStringLiteral("MainLayoutView"), QStringLiteral("Tutorial")});
        row("signed in, tutorial done", AuthenticationState::authenticated, true, true, true, {QStringLiteral("MainLayoutView")});
    }

    void stateChoosesTheScreen()
    {
        QFETCH(AuthenticationState, state);
        QFETCH(bool, hasCompany);
        QFETCH(bool, registered);
        QFETCH(bool, tutorialDone);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, notShown);
        AppFixture app;
        app.onboardingState.setHasCompletedRegistration(registered);
        app.onboardingState.setHasCompletedTutorial(tutorialDone);
        app.appState.setSession(AppFixture::user(), hasCompany ? std::optional(AppFixture::company()) : std::nullopt);
        app.authentication.manager.setAuthenticationState(state);

        RootView root(app.context());
        root.resize(1200, 800);
        root.show();

        for (const QString &name : shown)
            QVERIFY2(visibleChild(&root, name), qPrintable(name));
        for (const QString &name : notShown)
            QVERIFY2(!visibleChild(&root, name), qPrintable(name));
        // Detection and the reminder run exactly while the main layout is on screen.
        const bool mainShown = shown.contains(QStringLiteral("MainLayoutView"));
        QCOMPARE(app.detectionOrchestrator.isRunning(), mainShown);
        QCOMPARE(app.meetingPrepNotificationService.isMonitoring(), mainShown);
        QCOMPARE(app.permissionManager.hasMicrophonePermission(), mainShown);
    }

    void signOutLeavesTheMainLayoutAndItsServices()
    {
        AppFixture app;
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        app.signIn(AppFixture::user(), AppFixture::company());
        RootView root(app.context());
        root.show();
        QVERIFY(app.detectionOrchestrator.isRunning());
        app.router.showMeetingPrep(QStringLiteral("event-1"), NavigationSource::home());
        app.router.setRootTab(MainLayoutTab::meetings);

        QVERIFY(TestTasks::run(app.authentication.manager.signOut()).succeeded());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(root.shownScreen(), RootView::Screen::authentication);
        QVERIFY(visibleChild(&root, QStringLiteral("LoginView")));
        QVERIFY(!visibleChild(&root, QStringLiteral("MainLayoutView")));
        QVERIFY(!app.detectionOrchestrator.isRunning());
        QVERIFY(!app.meetingPrepNotificationService.isMonitoring());
        QVERIFY(!app.appState.currentUser());
        // The next user starts on the home tab with an empty trail.
        QCOMPARE(app.router.rootTab(), MainLayoutTab::home);
        QVERIFY(!app.router.isShowingDetail());
        QVERIFY(app.router.navigationHistory().isEmpty());
    }

    void aNewColourSchemeRedrawsTheSameScreen()
    {
        AppFixture app;
        app.onboardingState.setHasCompletedTutorial(true);
        app.signIn(AppFixture::user(), AppFixture::company());
        app.router.setRootTab(MainLayoutTab::meetings);
        Appearance::shared()->setForcedScheme(ColorScheme::light);
        MainWindow window(app.context());
        window.show();
        auto *before = window.centralWidget();

        Appearance::shared()->setForcedScheme(ColorScheme::dark);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(window.centralWidget() != before);
        QVERIFY(visibleChild(&window, QStringLiteral("Meetings")));
        QVERIFY(app.detectionOrchestrator.isRunning());
        Appearance::shared()->setForcedScheme(std::nullopt);
    }

    void skippingTheTutorialUncoversTheMainLayout()
    {
        AppFixture app;
        app.signIn(AppFixture::user(), AppFixture::company());
        RootView root(app.context());
        root.show();
        QVERIFY(visibleChild(&root, QStringLiteral("Tutorial")));

        QTest::mouseClick(root.findChild<QPushButton *>(QStringLiteral("skipTutorial")), Qt::LeftButton);

        // It fades out, then it is gone.
        QTRY_VERIFY(root.findChildren<QWidget *>(QStringLiteral("Tutorial")).isEmpty());
        QVERIFY(visibleChild(&root, QStringLiteral("MainLayoutView")));
        QCOMPARE(app.settings.value(QStringLiteral("hasCompletedTutorial")).toBool(), true);
    }

    void companyArrivingMovesFromOnboardingToTheMainLayout()
    {
        AppFixture app;
        app.onboardingState.setHasCompletedTutorial(true);
        app.signIn(AppFixture::user(), std::nullopt);
        RootView root(app.context());
        root.show();
        QCOMPARE(root.shownScreen(), RootView::Screen::onboarding);

        app.appState.setCurrentCompany(AppFixture::company());

        QCOMPARE(root.shownScreen(), RootView::Screen::main);
        QVERIFY(app.detectionOrchestrator.isRunning());
    }
};

QTEST_MAIN(RootViewTest)
#include "tst_root_view.moc"
