/*
 * Tests the root view and the main window: which screen each mix of authentication state, company,
 * registration and tutorial flags puts on screen, and that detection, the preparation reminder and
 * the capture permissions follow the main layout's presence. Each test builds its own AppFixture,
 * sets its state, then builds a RootView or MainWindow over app.context() and drives sign-in,
 * sign-out, colour schemes, closing into the tray, skipping the tutorial or a company arriving.
 * Screens are found by object name with visibleChild. Where views can be torn down, posted
 * deferred deletions are flushed before checking, and tests that close the window turn off
 * quitting on the last window and set it back at their end.
 */
#include "app/main_layout_view.h"
#include "app/main_window.h"
#include "app/root_view.h"
#include "audio/audio_permission_manager.h"
#include "support/app_fixture.h"
#include "support/fake_backend.h"
#include "support/metatypes.h"
#include "support/task_runner.h"
#include "ui/card_style.h"
#include "ui/color.h"
#include "ui/elided_label.h"
#include "ui/markdown_theme.h"
#include "ui/markdown_view.h"

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// Private slots run one by one as QTest cases; no fixture or widget is shared between them.
class RootViewTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Registers the app_images resource once, before any test builds a view that loads images.
    void initTestCase() { Q_INIT_RESOURCE(app_images); }

    // Each row pairs the inputs with the screens that must be visible and, derived from them, the
    // ones that must not be.
    void stateChoosesTheScreen_data()
    {
        QTest::addColumn<AuthenticationState>("state");
        QTest::addColumn<bool>("hasCompany");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<bool>("tutorialDone");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("notShown");

        // The complete set of screen names; every row checks each of them one way or the other.
        const QStringList everything{QStringLiteral("LoadingAuthStateView"), QStringLiteral("AuthenticationOngoingView"),
                                     QStringLiteral("RegisterStartView"), QStringLiteral("LoginView"),
                                     QStringLiteral("WorkAccountCompanyCreationView"), QStringLiteral("MainLayoutView"),
                                     QStringLiteral("OnboardingTutorialView")};
        // The complement of shown within everything; for "signed in, tutorial pending" that leaves
        // the five other screens, which must all be hidden.
        const auto others = [&](const QStringList &shown) {
            QStringList rest = everything;
            for (const QString &name : shown)
                rest.removeAll(name);
            return rest;
        };
        // Adds one named row, computing its last column from shown so the two lists never overlap.
        const auto row = [&](const char *name, AuthenticationState state, bool company, bool registered, bool tutorial,
                             const QStringList &shown) {
            QTest::newRow(name) << state << company << registered << tutorial << shown << others(shown);
        };
        // While checking, only the loading view shows, even with company, registration and
        // tutorial all set.
        row("checking", AuthenticationState::checking, true, true, true, {QStringLiteral("LoadingAuthStateView")});
        row("authenticating", AuthenticationState::authenticating, false, false, true, {QStringLiteral("AuthenticationOngoingView")});
        // Signed out, the registration flag alone decides between starting a registration and
        // logging in.
        row("signed out, fresh installation", AuthenticationState::unauthenticated, false, false, false,
            {QStringLiteral("RegisterStartView")});
        row("signed out, registered before", AuthenticationState::unauthenticated, false, true, false, {QStringLiteral("LoginView")});
        // Signed in without a company, the company creation screen shows whatever the tutorial
        // flag says.
        row("signed in without company", AuthenticationState::authenticated, false, true, false,
            {QStringLiteral("WorkAccountCompanyCreationView")});
        // The only row with two screens: the tutorial is visible together with the main layout
        // under it.
        row("signed in, tutorial pending", AuthenticationState::authenticated, true, true, false,
            {QStringLiteral("MainLayoutView"), QStringLiteral("OnboardingTutorialView")});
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
        // All state is set before the RootView exists, so the screen it first shows is the one
        // checked.
        AppFixture app;
        app.onboardingState.setHasCompletedRegistration(registered);
        app.onboardingState.setHasCompletedTutorial(tutorialDone);
        // hasCompany chooses between a company and std::nullopt for the session.
        app.appState.setSession(AppFixture::user(), hasCompany ? std::optional(AppFixture::company()) : std::nullopt);
        app.authentication.manager.setAuthenticationState(state);

        RootView root(app.context());
        root.resize(1200, 800);
        root.show();

        // The screen name doubles as the failure message, naming the screen that was wrong.
        for (const QString &name : shown)
            QVERIFY2(visibleChild(&root, name), qPrintable(name));
        for (const QString &name : notShown)
            QVERIFY2(!visibleChild(&root, name), qPrintable(name));
        // Detection and the reminder run exactly while the main layout is on screen.
        const bool mainShown = shown.contains(QStringLiteral("MainLayoutView"));
        QCOMPARE(app.detectionOrchestrator.isRunning(), mainShown);
        QCOMPARE(app.meetingPrepNotificationService.isMonitoring(), mainShown);
        // Microphone permission follows the same rule: reported only in the rows that show the
        // main layout.
        QCOMPARE(app.permissionManager.hasMicrophonePermission(), mainShown);
    }

    // Sign-out from a page opened inside the meetings tab, so there is router state that must
    // survive it.
    void signOutLeavesTheMainLayoutAndItsServices()
    {
        AppFixture app;
        app.onboardingState.setHasCompletedRegistration(true);
        app.onboardingState.setHasCompletedTutorial(true);
        app.signIn(AppFixture::user(), AppFixture::company());
        RootView root(app.context());
        root.show();
        QVERIFY(app.detectionOrchestrator.isRunning());
        app.router.selectTab(MainLayoutTab::meetings);
        app.router.showMeetingPrep(QStringLiteral("event-1"), NavigationSource::meetingsList());

        // TestTasks::run drives the sign-out task to its end and hands back its outcome.
        QVERIFY(TestTasks::run(app.authentication.manager.signOut()).succeeded());
        // Views removed with deleteLater are destroyed here; without it they would still count as
        // visible children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(root.shownScreen(), RootView::Screen::authentication);
        QVERIFY(visibleChild(&root, QStringLiteral("LoginView")));
        QVERIFY(!visibleChild(&root, QStringLiteral("MainLayoutView")));
        QVERIFY(!app.detectionOrchestrator.isRunning());
        QVERIFY(!app.meetingPrepNotificationService.isMonitoring());
        QVERIFY(!app.appState.currentUser());
        // Signing out leaves the router as it is: signed in again, the page that was open shows
        // again, with its trail back to the tab last selected.
        QCOMPARE(app.router.rootTab(), MainLayoutTab::meetings);
        QVERIFY(app.router.meetingPrep());
        // The trail holds exactly one entry, the meetings list the preparation page was opened
        // from.
        QCOMPARE(app.router.navigationHistory(), QList<NavigationSource>{NavigationSource::meetingsList()});
        app.signIn(AppFixture::user(), AppFixture::company());
        QVERIFY(visibleChild(&root, QStringLiteral("MeetingPrepView")));
        // Going back pops that entry; the list may appear only after events run, hence the
        // retrying check.
        app.router.goBack();
        QTRY_VERIFY(visibleChild(&root, QStringLiteral("MeetingsListView")));
    }

    // A scheme change must restyle the widgets in place, not rebuild them.
    void aNewColourSchemeKeepsTheScreenAndItsState()
    {
        AppFixture app;
        app.colorScheme.setColorScheme(ColorScheme::light);
        app.onboardingState.setHasCompletedTutorial(true);
        app.signIn(AppFixture::user(), AppFixture::company());
        app.router.setRootTab(MainLayoutTab::home);
        // A real MainWindow, exposed on screen, so its pixels can be grabbed below.
        MainWindow window(app.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // Screens hold typed text and long answers: a field and a Markdown answer added to the
        // home screen stand in for them. Then the settings sheet is opened over it all.
        QPointer<QWidget> page = visibleChild(&window, QStringLiteral("HomeView"));
        QVERIFY(page);
        QPointer<QLineEdit> field = new QLineEdit;
        // Forty paragraphs separated by blank lines make the answer taller than its viewport, so
        // it can scroll.
        QPointer<MarkdownView> answer = new MarkdownView(QStringList(40, QStringLiteral("A paragraph of the answer.")).join(QStringLiteral("\n\n")), 120);
        answer->setFixedWidth(400);
        page->layout()->addWidget(field);
        page->layout()->addWidget(answer);
        QTest::keyClicks(field, QStringLiteral("Follow up with Dana"));
        QTRY_VERIFY(answer->verticalScrollBar()->maximum() > 0); // once the page has laid its new widgets out
        // Halfway down, a kept position differs from both the top and the bottom.
        answer->verticalScrollBar()->setValue(answer->verticalScrollBar()->maximum() / 2);
        const int scrolled = answer->verticalScrollBar()->value();
        QTest::mouseClick(qobject_cast<QPushButton *>(visibleChild(&window, QStringLiteral("Account settings"))), Qt::LeftButton);
        QPointer<QWidget> settings = visibleChild(&window, QStringLiteral("SettingsView"));
        QVERIFY(settings);
        // Each QPointer turns null if its widget is deleted, which is how a rebuilt screen would
        // show up below.
        QPointer<QWidget> root = window.centralWidget();
        auto *userName = window.findChild<ElidedLabel *>(QStringLiteral("userName"));
        // A point of the settings card away from its edge and text, as the screen shows it.
        const QMarginsF reach = CardStyle::shadowLarge().reach();
        // Offset past the large shadow's reach, rounded up, plus 12 pixels, so the point falls on
        // the card's fill and not on its shadow.
        const QPoint onCard = settings->mapTo(&window, QPoint(qCeil(reach.left()) + 12, qCeil(reach.top()) + 12));
        const auto shownColour = [&window, onCard] {
            // Reads the colour actually painted on screen, not the palette the widget holds.
            return window.screen()->grabWindow(window.winId()).toImage().pixelColor(onCard).name();
        };
        // Retried because painting happens only once the event loop has run.
        QTRY_COMPARE(shownColour(), Color::cardBackground().light().name());
        QCOMPARE(root->palette().color(QPalette::Window), Color::appBackground().light());

        app.colorScheme.setColorScheme(ColorScheme::dark);
        // Flushes deferred deletions so any widget replaced by the scheme change is really gone
        // before the pointers are checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The same screens, with what was typed, scrolled and opened.
        QVERIFY2(root && settings && page && field && answer, "a screen was made anew");
        QVERIFY(window.centralWidget() == root);
        QVERIFY(visibleChild(&window, QStringLiteral("SettingsView")) == settings);
        QVERIFY(visibleChild(&window, QStringLiteral("HomeView")) == page);
        QCOMPARE(field->text(), QStringLiteral("Follow up with Dana"));
        QCOMPARE(answer->verticalScrollBar()->value(), scrolled);
        QCOMPARE(app.router.rootTab(), MainLayoutTab::home);
        QVERIFY(app.detectionOrchestrator.isRunning());
        // In the dark colours, on screen too.
        QCOMPARE(root->palette().color(QPalette::Window), Color::appBackground().dark());
        // The signed-in user's name label is one of the widgets restyled in place.
        QCOMPARE(userName->palette().color(QPalette::WindowText), Color::textPrimary().dark());
        QCOMPARE(answer->palette().color(QPalette::Text), MarkdownTheme::forScheme(ColorScheme::dark).text);
        QTRY_COMPARE(shownColour(), Color::cardBackground().dark().name());
    }

    // Closed into the tray, the window leaves the main layout's screen: detection, the
    // preparation reminder and the ignore list stop, and start again when the window shows again
    // (from the tray or a second start); a running meeting goes on meanwhile.
    void closingTheWindowStopsDetectionUntilItShowsAgain()
    {
        // Closing into the tray versus a running meeting.
        AppFixture app;
        app.onboardingState.setHasCompletedTutorial(true);
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        // The fake backend answers a live meeting start with the id m-1.
        app.backend.setReply("POST", QStringLiteral("/meeting/live"), FakeReply::json(200, QByteArray(R"({"id":"m-1"})")));
        // Saved so the application-wide setting can be set back once the test ends.
        const bool quitOnClose = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false); // as with a tray
        MainWindow window(app.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(app.detectionOrchestrator.isRunning());
        QVERIFY(app.meetingPrepNotificationService.isMonitoring());
        QVERIFY(TestTasks::run(app.activeMeetingCoordinator.startManualMeeting(QStringLiteral("Weekly sync"))).succeeded());
        const auto meeting = app.activeMeetingCoordinator.currentMeeting();
        QVERIFY(meeting);
        // A dismissed calendar event gives the ignore list an entry whose clearing the close
        // should show.
        app.ignoredMeetingsHelper.dismissCalendarEvent(QStringLiteral("event-1"));

        QVERIFY(window.close());
        QVERIFY(!window.isVisible());
        QVERIFY(!app.detectionOrchestrator.isRunning());
        QVERIFY(!app.meetingPrepNotificationService.isMonitoring());
        // Closing the window empties the ignore list as well as stopping the services.
        QVERIFY(!app.ignoredMeetingsHelper.isCalendarEventDismissed(QStringLiteral("event-1")));
        QCOMPARE(app.activeMeetingCoordinator.currentMeeting()->id, meeting->id);

        window.show(); // "Open Verbalo", or a second start
        // Checked without waiting: showing the window restarts both services within show().
        QVERIFY(app.detectionOrchestrator.isRunning());
        QVERIFY(app.meetingPrepNotificationService.isMonitoring());
        QCOMPARE(app.activeMeetingCoordinator.currentMeeting()->id, meeting->id);
        QApplication::setQuitOnLastWindowClosed(quitOnClose);
    }

    // The capture permissions are asked for when the main layout first comes on screen, and not
    // again: not when the window comes back from the tray, nor after a sign-out and a new sign-in.
    // Each time the main layout comes on screen: after the sign-in, back from the tray, after a
    // new sign-in; never twice for one appearance.
    void capturePermissionsAreAskedEachTimeTheMainLayoutComesOnScreen()
    {
        // Counts permission checks across sign-in, the tray and a second sign-in.
        AppFixture app;
        app.onboardingState.setHasCompletedTutorial(true);
        // One permissionsChanged emission is counted per check.
        QSignalSpy checks(app.context().permissionManager, &AudioPermissionManager::permissionsChanged);
        const bool quitOnClose = QApplication::quitOnLastWindowClosed();
        QApplication::setQuitOnLastWindowClosed(false); // as with a tray
        MainWindow window(app.context());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The session comes after the window is shown, so it is the sign-in that brings the main
        // layout on screen.
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        QVERIFY(visibleChild(&window, QStringLiteral("MainLayoutView")));
        // The check follows the main layout's appearance through the event loop, hence the retry.
        QTRY_COMPARE(checks.size(), 1);

        QVERIFY(window.close());
        window.show();
        QTRY_COMPARE(checks.size(), 2);
        // The logout request gets an empty 204 reply so the sign-out task succeeds.
        app.backend.setReply("POST", QStringLiteral("/auth/logout"), FakeReply::empty(204));
        QVERIFY(TestTasks::run(app.authentication.manager.signOut()).succeeded());
        QVERIFY(!visibleChild(&window, QStringLiteral("MainLayoutView")));
        QVERIFY(app.restoreSession(AppFixture::user(), AppFixture::company()));
        QTRY_VERIFY(visibleChild(&window, QStringLiteral("MainLayoutView")));
        QTRY_COMPARE(checks.size(), 3);
        // The fixture's own count of display checks must agree with the three emissions.
        QCOMPARE(app.capturePermissions.displayChecks, 3);
        QApplication::setQuitOnLastWindowClosed(quitOnClose);
    }

    // The tutorial flag is never set here, so the tutorial covers the main layout at first.
    void skippingTheTutorialUncoversTheMainLayout()
    {
        AppFixture app;
        app.signIn(AppFixture::user(), AppFixture::company());
        RootView root(app.context());
        root.show();
        QVERIFY(visibleChild(&root, QStringLiteral("OnboardingTutorialView")));

        QTest::mouseClick(root.findChild<QAbstractButton *>(QStringLiteral("skipTutorial")), Qt::LeftButton);

        // It fades out, then it is gone.
        QTRY_VERIFY(root.findChildren<QWidget *>(QStringLiteral("OnboardingTutorialView")).isEmpty());
        QVERIFY(visibleChild(&root, QStringLiteral("MainLayoutView")));
        // Skipping is stored in the settings, so the tutorial stays skipped on later runs.
        QCOMPARE(app.settings.value(QStringLiteral("hasCompletedTutorial")).toBool(), true);
    }

    void companyArrivingMovesFromOnboardingToTheMainLayout()
    {
        AppFixture app;
        app.onboardingState.setHasCompletedTutorial(true);
        app.signIn(AppFixture::user(), std::nullopt);
        RootView root(app.context());
        root.show();
        // Signed in without a company, the onboarding screen shows.
        QCOMPARE(root.shownScreen(), RootView::Screen::onboarding);

        app.appState.setCurrentCompany(AppFixture::company());

        // Checked without waiting: setting the company switches the screen and starts detection at
        // once.
        QCOMPARE(root.shownScreen(), RootView::Screen::main);
        QVERIFY(app.detectionOrchestrator.isRunning());
    }
};

// A full QApplication, since the tests build widgets and grab the window from the screen.
QTEST_MAIN(RootViewTest)
#include "tst_root_view.moc"
