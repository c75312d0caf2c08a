// Meeting detection end to end on a real X server: windows opened by another client become
// prompts, accepted meetings and held-back applications.
#include "detection/calendar_event_monitor.h"
#include "detection/detection_orchestrator.h"
#include "detection/ignored_meetings_helper.h"
#include "overlay/overlay_panel.h"
#include "overlay/overlay_placement.h"
#include "overlay/overlay_prompt_presenter.h"
#include "overlay/prompt_view.h"
#include "platform/clock/clock.h"
#include "platform/windows/x11_window_system.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_session_manager.h"
#include "support/fake_appearance.h"
#include "support/fake_clock.h"
#include "support/fake_timer_source.h"
#include "support/diagnostic_capture.h"
#include "support/session_doubles.h"
#include "support/task_runner.h"
#include "x11_client_process.h"

#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Detection as the app builds it, on this display, with timers the test fires.
struct Detection
{
    X11WindowSystem windows{QCoreApplication::applicationPid()};
    FakeClock clock{QDateTime::currentDateTimeUtc()};
    FakeTimerSource promptTimers;
    FakeTimerSource detectionTimers;
    IgnoredMeetingsHelper ignored{clock};
    CalendarEventMonitor monitor;
    FakeTimerSource sessionTimers;
    FakeMeetingTrackingAPI meetingApi;
    QTemporaryDir directory;
    // Settings live in a fresh temporary directory, so every Detection starts with none stored and
    // the file goes with the directory.
    QSettings settings{directory.filePath(QStringLiteral("settings.ini")), QSettings::IniFormat};
    MeetingSessionManager sessions{meetingApi, monitor, settings, clock, sessionTimers};
    RecordingOverlay overlay;
    RecordingTranscriptions transcriptions;
    ActiveMeetingCoordinator coordinator{sessions, overlay, transcriptions, ignored, clock};
    OverlayPanel panel;
    OverlayPlacement placement{windows};
    OverlayPromptPresenter prompts{panel, placement, promptTimers};
    // Members are built in declaration order and destroyed in reverse, so each is declared after
    // everything it is handed; moving a line up would pass references to members not yet built.
    DetectionOrchestrator orchestrator{{windows, coordinator, prompts, ignored, monitor, clock, detectionTimers}};

    void answer(const QString &button)
    {
        // Finds the prompt's button by its object name and clicks it; the presenter's fake timers
        // mean nothing further happens until the test fires them.
        QTest::mouseClick(prompts.promptWindow()->findChild<QPushButton *>(button), Qt::LeftButton);
        // The press takes effect only once the view's press delay runs out; firing the prompt
        // timers by exactly that delay applies it without waiting in real time.
        promptTimers.fireActive(PromptView::kPressDelay);
    }
    // Runs one check of the front window to completion, so a test can judge what the detector saw
    // without waiting on the detection timers.
    void poll() { TestTasks::run(orchestrator.activeMeetingDetector().pollFrontWindow()); }
    QString frontmost() const
    {
        // An empty string when nothing is in front keeps QTRY_COMPARE retrying instead of
        // dereferencing an empty optional.
        const auto application = windows.frontmostApplication();
        return application ? application->bundleIdentifier : QString();
    }
};
} // namespace

// Each slot makes its own client and Detection, so held-back applications and meetings do not
// carry from one test to the next.
class DetectionX11Test : public QObject
{
    Q_OBJECT

    // What the prompts share in the app: the appearance.
    FakeAppearance m_appearance;

private Q_SLOTS:
    void initTestCase();
    void meetCallInChromiumBecomesADetectedMeeting();
    void declinedApplicationIsHeldBack();
    void returningFromAVerbaloWindowPromptsAgain();
};

void DetectionX11Test::initTestCase()
{
    // Every test talks to a real X server through DISPLAY; failing here stops the run before any
    // window is opened.
    QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "x11 tests run inside scripts/test-services.sh, which starts Xvfb and openbox");
}

void DetectionX11Test::meetCallInChromiumBecomesADetectedMeeting()
{
    // Declared before the Detection, the client outlives it and its windows stay open while
    // detection is torn down.
    X11ClientProcess client;
    Detection detection;
    // Started before the window opens, so the activation is an event the orchestrator hears rather
    // than a state found at start.
    detection.orchestrator.start();
    const quint32 meet = client.open(QStringLiteral("meet"), QStringLiteral("chromium"), QStringLiteral("Chromium"),
                                     QStringLiteral("Meet - abc-defg-hij - Chromium"));
    QVERIFY(meet);
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("meet")));
    QTRY_VERIFY(detection.prompts.promptWindow());
    detection.answer(QStringLiteral("primaryButton"));

    const std::optional<ActiveMeetingData> &meeting = detection.coordinator.currentMeeting();
    QVERIFY(meeting);
    QCOMPARE(meeting->source, MeetingStartSource::windowDetected);
    QCOMPARE(meeting->meetingApp, MeetingPlatform::googleMeet);
    QVERIFY(meeting->window);
    // The browser's suffix is cut from the title: "Meet - abc-defg-hij - Chromium" becomes "Meet -
    // abc-defg-hij".
    QCOMPARE(meeting->window->title, QStringLiteral("Meet - abc-defg-hij"));
    // The bundle identifier for the chromium window class is Chrome's, while the application name
    // stays as the window reports it.
    QCOMPARE(meeting->window->bundleID, QStringLiteral("com.google.Chrome"));
    QCOMPARE(meeting->window->appName, QStringLiteral("Chromium"));
    QCOMPARE(meeting->window->windowID, std::optional<quint32>(meet));
    QVERIFY(meeting->disableAutoEndDetection); // a browser meeting never ends by itself
}

void DetectionX11Test::declinedApplicationIsHeldBack()
{
    X11ClientProcess client;
    Detection detection;
    detection.orchestrator.start();
    client.open(QStringLiteral("meet"), QStringLiteral("chromium"), QStringLiteral("Chromium"), QStringLiteral("Meet - abc - Chromium"));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("meet")));
    QTRY_VERIFY(detection.prompts.promptWindow());
    // Dismissing declines the offer for this application; the prompt closes at once, without a
    // timer.
    detection.answer(QStringLiteral("dismissButton"));
    QVERIFY(!detection.prompts.promptWindow());

    // Another Meet call, in a window of its own, after a visit to another application.
    client.open(QStringLiteral("shell"), QStringLiteral("xterm"), QStringLiteral("XTerm"), QStringLiteral("shell"));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("shell")));
    // Waiting for xterm in front makes the later return to the browser a fresh activation, not a
    // continuation of the first.
    QTRY_COMPARE(detection.frontmost(), QStringLiteral("x11.wmclass.xterm"));
    client.open(QStringLiteral("meet2"), QStringLiteral("chromium"), QStringLiteral("Chromium"), QStringLiteral("Meet - xyz - Chromium"));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("meet2")));
    QTRY_COMPARE(detection.frontmost(), QStringLiteral("com.google.Chrome"));
    // The poll and the title check show the second call was seen; no prompt then means it was held
    // back, not missed.
    detection.poll();
    QCOMPARE(detection.orchestrator.activeMeetingDetector().lastSeenWindowTitle(), std::optional<QString>(QStringLiteral("Meet - xyz")));
    QVERIFY(!detection.prompts.promptWindow());

    // Zoom is another handler: offered.
    client.open(QStringLiteral("zoom"), QStringLiteral("zoom"), QStringLiteral("zoom"), QStringLiteral("Zoom Meeting"));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("zoom")));
    // A different application is not covered by the earlier decline, so it is offered.
    QTRY_VERIFY(detection.prompts.promptWindow());
    detection.answer(QStringLiteral("primaryButton"));
    QCOMPARE(detection.coordinator.currentMeeting()->meetingApp, MeetingPlatform::zoom);
    QVERIFY(!detection.coordinator.currentMeeting()->disableAutoEndDetection); // a desktop client may end by itself
}

// The app starts while a Meet call is in front; the user goes to a Verbalo window and back to the
// call, twenty times: each return is an activation, so the call is offered every time.
void DetectionX11Test::returningFromAVerbaloWindowPromptsAgain()
{
    X11ClientProcess client;
    QVERIFY(client.open(QStringLiteral("meet"), QStringLiteral("chromium"), QStringLiteral("Chromium"),
                        QStringLiteral("Meet - abc-defg-hij - Chromium")));
    // Everything here happens before Detection exists, so the call is already in front when
    // detection starts.
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("meet")));
    // A window of this process is Verbalo's.
    QVERIFY(client.open(QStringLiteral("verbalo"), QStringLiteral("verbalo"), QStringLiteral("Verbalo"),
                        QStringLiteral("Verbalo"), QCoreApplication::applicationPid()));
    QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("meet")));
    // The window layer is only created now; waiting for Chrome in front ensures it has read the
    // state before start.
    Detection detection;
    QTRY_COMPARE(detection.frontmost(), QStringLiteral("com.google.Chrome"));
    // Captured before start, so any message logged at start is counted in `before`.
    DiagnosticCapture lines;
    detection.orchestrator.start();
    const QString shown = QStringLiteral("⚠️ ActiveMeetingDetector: No active meeting - showing detection notification");
    const int before = int(lines.lines().count(shown));
    for (int round = 1; round <= 20; ++round) {
        QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("verbalo")));
        // The window layer reads the change before the next one comes (a person is not faster).
        QTest::qWait(50);
        // The application's own window being active does not change the frontmost application, so
        // the call still counts as in front.
        QCOMPARE(detection.frontmost(), QStringLiteral("com.google.Chrome"));
        QVERIFY(client.act(QStringLiteral("activate"), QStringLiteral("meet")));
        // Each round must add exactly one message: in round 3 the count must reach before + 3, so
        // a missed or doubled offer fails here.
        QTRY_COMPARE_WITH_TIMEOUT(int(lines.lines().count(shown)), before + round, 2000);
        QVERIFY(detection.prompts.promptWindow() && detection.prompts.promptWindow()->isVisible());
    }
}

QTEST_MAIN(DetectionX11Test)
#include "tst_detection_x11.moc"
