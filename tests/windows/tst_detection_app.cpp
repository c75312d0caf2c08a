// The app signed in against the local backend, detecting on a real X server: a Meet call in
// Chromium brings the meeting-detected prompt within two seconds, declining holds Meet back, and
// an event handed to the calendar monitor raises its prompt once.
#include "app/app_delegate.h"
#include "app/main_window.h"
#include "app/startup_task.h"
#include "overlay/prompt_view.h"
#include "platform/windows/x11_window_system.h"
#include "session/meeting_session_manager.h"
#include "support/app_fixture.h"
#include "support/local_backend.h"
#include "support/metatypes.h"
#include "support/screenshot.h"
#include "support/task_runner.h"
#include "ui/appearance.h"
#include "x11_client_process.h"

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {
// The account the backend's account chooser is told to pick when the sign-in redirect is handed
// back through the delegate.
constexpr auto kDemoUserEmail = "alex.morgan@northwind-analytics.example";

// Saves the prompt when VERBALO_SCREENSHOT_DIR names a directory.
void screenshot(QWidget *prompt, const QString &name, ColorScheme scheme)
{
    const QString directory = qEnvironmentVariable("VERBALO_SCREENSHOT_DIR");
    // Nothing is written when the variable is unset or empty, or when there is no prompt to grab,
    // so ordinary runs leave no files.
    if (directory.isEmpty() || !prompt)
        return;
    // The scheme becomes a suffix: "meeting-ended" in the dark scheme is saved as
    // "meeting-ended-dark.png".
    const QString file =
        name + (scheme == ColorScheme::dark ? QStringLiteral("-dark.png") : QStringLiteral("-light.png"));
    // grab() renders the widget itself, so the image does not depend on what the X server shows
    // over it.
    prompt->grab().save(QDir(directory).filePath(file));
}
} // namespace

// One data-driven slot runs the whole signed-in flow once for each colour scheme row.
class DetectionAppTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void promptsOfTheSignedInApp_data();
    void promptsOfTheSignedInApp();
};

void DetectionAppTest::initTestCase()
{
    // The app's images must be registered before any window built from them is shown.
    Q_INIT_RESOURCE(app_images);
    // Fails at once without a display, since every step needs a real X server.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"),
             "x11 tests run inside scripts/test-services.sh, which starts Xvfb and openbox");
}

void DetectionAppTest::promptsOfTheSignedInApp_data()
{
    addColourSchemeRows();
}

void DetectionAppTest::promptsOfTheSignedInApp()
{
    QFETCH(ColorScheme, scheme);
    LocalBackend server;
    // The backend's captured output becomes the failure message when it gave no URL.
    QVERIFY2(!server.url().isEmpty(), server.output().constData());
    X11ClientProcess client;
    // The client process owns the windows that are opened and activated below; the detector sees
    // them on the real window list.
    QVERIFY(client.isReady());
    X11WindowSystem windows(QCoreApplication::applicationPid());
    // The fixture is given the real X11 window system, so detection reads the server's windows
    // rather than a double.
    AppFixture app(server.url(), &windows);
    app.appearance.setForcedScheme(scheme);
    // The fake clock starts at the real current time, so event start times below are set relative
    // to it and moved forward by hand.
    app.clock.set(QDateTime::currentDateTimeUtc());
    app.onboardingState.setHasCompletedRegistration(true);
    app.onboardingState.setHasCompletedTutorial(true);
    AppDelegate delegate(app.authentication.oauth);

    // Signed in through the backend's sign-in page, as the browser would.
    MainWindow window(app.context());
    window.show();
    // Deferred startup steps only run once the fake delay elapses on the next line.
    auto startup = runStartupTask(&app.authentication.manager, &app.keptSpeechRecovery, &app.meetingSessionManager);
    app.delay.elapse();
    QVERIFY(QTest::qWaitFor([&] { return visibleChild(&window, QStringLiteral("LoginView")) != nullptr; }));
    QTest::mouseClick(qobject_cast<QAbstractButton *>(visibleChild(&window, QStringLiteral("Continue with Google"))),
                      Qt::LeftButton);
    QVERIFY(QTest::qWaitFor([&] { return !app.browser.opened().isEmpty(); }, 10000));
    // The first URL the fake browser was asked to open is turned into the redirect the browser
    // would return, then handed to the delegate.
    delegate.openUrls({LocalBackend::chooseAccount(app.browser.opened().first(), QString::fromLatin1(kDemoUserEmail))});
    QVERIFY(QTest::qWaitFor([&] { return visibleChild(&window, QStringLiteral("MainLayoutView")) != nullptr; }, 10000));
    // Detection must be running once the main layout shows, or no prompt could follow the Meet
    // window.
    QVERIFY(app.detectionOrchestrator.isRunning());

    // A Meet call in Chromium: the prompt within two seconds.
    QVERIFY(client.open(QStringLiteral("meet"), QStringLiteral("chromium"), QStringLiteral("Chromium"),
                        QStringLiteral("Meet - abc-defg-hij - Chromium")));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("meet")));
    // The 2000 ms timeout is the two-second bound for the meeting-detected prompt.
    QTRY_VERIFY_WITH_TIMEOUT(app.promptPresenter.promptWindow() && app.promptPresenter.promptWindow()->isVisible(),
                             2000);
    QWidget *prompt = app.promptPresenter.promptWindow();
    QCOMPARE(prompt->findChild<QLabel *>(QStringLiteral("title"))->text(),
             QStringLiteral("Looks like a new meeting started"));
    screenshot(prompt, QStringLiteral("meeting-detected"), scheme);

    // Declined: no Meet window is offered for the next 30 minutes.
    QTest::mouseClick(prompt->findChild<QPushButton *>(QStringLiteral("dismissButton")), Qt::LeftButton);
    // A button press takes effect only after PromptView::kPressDelay on the fake timers, so firing
    // them completes the dismissal.
    app.timers.fireActive(PromptView::kPressDelay);
    QVERIFY(!app.promptPresenter.promptWindow());
    // A window that is not a meeting comes to the front first, so returning to Meet is a fresh
    // change of the front window.
    client.open(QStringLiteral("shell"), QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("shell"));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("shell")));
    QTRY_COMPARE(windows.frontmostApplication()->bundleIdentifier, QStringLiteral("x11.wmclass.xterm"));
    client.open(QStringLiteral("meet2"), QStringLiteral("chromium"), QStringLiteral("Chromium"),
                QStringLiteral("Meet - xyz-abcd-efg - Chromium"));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("meet2")));
    // Chromium is reported under the Chrome bundle identifier.
    QTRY_COMPARE(windows.frontmostApplication()->bundleIdentifier, QStringLiteral("com.google.Chrome"));
    // Polling directly proves the detector saw the second Meet window (its title without the
    // browser suffix), yet no prompt follows: the decline holds.
    TestTasks::run(app.detectionOrchestrator.activeMeetingDetector().pollFrontWindow());
    QCOMPARE(app.detectionOrchestrator.activeMeetingDetector().lastSeenWindowTitle(),
             std::optional<QString>(QStringLiteral("Meet - xyz-abcd-efg")));
    QVERIFY(!app.promptPresenter.promptWindow());
    // 1,800,000 ms is 30 minutes; switching away and back afterwards makes the front window change
    // again.
    app.clock.advance(1'800'000);
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("shell")));
    QTRY_COMPARE(windows.frontmostApplication()->bundleIdentifier, QStringLiteral("x11.wmclass.xterm"));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("meet2")));
    QTRY_VERIFY_WITH_TIMEOUT(app.promptPresenter.promptWindow(), 2000); // 30 minutes later it is offered again
    QTest::mouseClick(app.promptPresenter.promptWindow()->findChild<QPushButton *>(QStringLiteral("dismissButton")),
                      Qt::LeftButton);
    app.timers.fireActive(PromptView::kPressDelay);

    // An external event four minutes away: its preparation is offered and opens in the main window.
    CalendarEvent prepEvent;
    prepEvent.eventId = QStringLiteral("evt-prep");
    prepEvent.eventTitle = QStringLiteral("Discovery call with Contoso Retail");
    prepEvent.isExternalMeeting = true;
    // 240 seconds ahead, which the prompt's caption shows as "Meeting in 5 minutes".
    prepEvent.startTimestampUtc = app.clock.now().addSecs(240);
    app.calendarEventMonitor.setUpcomingEvents({prepEvent});
    QVERIFY(app.meetingPrepNotificationService.isMonitoring());
    // The check is run by hand, so the prompt is there at once and needs no wait.
    app.meetingPrepNotificationService.checkUpcomingMeetings();
    QWidget *prepPrompt = app.promptPresenter.promptWindow();
    QVERIFY(prepPrompt && prepPrompt->isVisible());
    QCOMPARE(prepPrompt->findChild<QLabel *>(QStringLiteral("caption"))->text(),
             QStringLiteral("Meeting in 5 minutes"));
    screenshot(prepPrompt, QStringLiteral("meeting-prep"), scheme);
    // Minimised so that the primary button's effect of bringing the main window back can be
    // checked.
    window.showMinimized();
    QTest::mouseClick(prepPrompt->findChild<QPushButton *>(QStringLiteral("primaryButton")), Qt::LeftButton);
    app.timers.fireActive(PromptView::kPressDelay);
    QVERIFY(!app.promptPresenter.promptWindow());
    QVERIFY(window.isVisible() && !window.isMinimized());
    // The router may reach the preparation view after the click returns, hence the retrying check.
    QTRY_VERIFY(app.router.meetingPrep() && app.router.meetingPrep()->calendarEventId == prepEvent.eventId);
    // Back to the previous view, so the later steps start from the main layout.
    app.router.goBack();

    // An event handed to the calendar monitor, starting in 50 seconds: its prompt, at every check.
    CalendarEvent event;
    event.eventId = QStringLiteral("evt-demo");
    event.eventTitle = QStringLiteral("Renewal call with Acme Logistics");
    event.meetingApp = MeetingPlatform::googleMeet;
    // 50 seconds ahead, shown as "Meeting in 1 minute".
    event.startTimestampUtc = app.clock.now().addSecs(50);
    app.calendarEventMonitor.setUpcomingEvents({event});
    app.detectionOrchestrator.calendarEventDetector().checkUpcomingEvents();
    // A QPointer reads as null if the prompt window is deleted, rather than dangling across the
    // next check.
    const QPointer<QWidget> calendarPrompt = app.promptPresenter.promptWindow();
    QVERIFY(calendarPrompt && calendarPrompt->isVisible());
    QCOMPARE(calendarPrompt->findChild<QLabel *>(QStringLiteral("caption"))->text(),
             QStringLiteral("Meeting in 1 minute"));
    QCOMPARE(calendarPrompt->findChild<QLabel *>(QStringLiteral("title"))->text(), event.eventTitle);
    screenshot(calendarPrompt, QStringLiteral("calendar-meeting"), scheme);
    // Kept to prove that the next check replaces the content rather than leaving the old prompt
    // up.
    const QPointer<QWidget> calendarContent = app.overlayPanel.content();
    // Ten seconds on, the event still lies ahead, so the detector raises it again.
    app.clock.advance(10'000);
    app.detectionOrchestrator.calendarEventDetector().checkUpcomingEvents();
    // Raised again at the next check: a new prompt in the old one's place, on the screen.
    QVERIFY(app.overlayPanel.content() && app.overlayPanel.content() != calendarContent.data());
    QVERIFY(app.promptPresenter.promptWindow() == calendarPrompt.data() && calendarPrompt->isVisible());

    QTest::mouseClick(calendarPrompt->findChild<QPushButton *>(QStringLiteral("primaryButton")), Qt::LeftButton);

    app.timers.fireActive(PromptView::kPressDelay);
    // Accepting the calendar prompt starts a meeting tied to that event.
    QVERIFY(app.activeMeetingCoordinator.currentMeeting());
    QCOMPARE(app.activeMeetingCoordinator.currentMeeting()->calendarEvent->eventId, QStringLiteral("evt-demo"));

    // The meeting-ended question, as the overlay asks it when the end detector finds the meeting's
    // window gone; "Continue tracking" keeps the meeting.
    app.meetingOverlayController.showMeetingEndedPrompt();
    QTRY_VERIFY(app.promptPresenter.promptWindow() && app.promptPresenter.promptWindow()->isVisible());
    QWidget *endedPrompt = app.promptPresenter.promptWindow();
    QCOMPARE(endedPrompt->findChild<QLabel *>(QStringLiteral("title"))->text(), QStringLiteral("Did the meeting end?"));
    screenshot(endedPrompt, QStringLiteral("meeting-ended"), scheme);
    // Dismissing this prompt is "Continue tracking", so the current meeting must remain.
    QTest::mouseClick(endedPrompt->findChild<QPushButton *>(QStringLiteral("dismissButton")), Qt::LeftButton);
    app.timers.fireActive(PromptView::kPressDelay);
    QVERIFY(!app.promptPresenter.promptWindow());
    QVERIFY(app.activeMeetingCoordinator.currentMeeting());
}

QTEST_MAIN(DetectionAppTest)
#include "tst_detection_app.moc"
