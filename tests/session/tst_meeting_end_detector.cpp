// The end detector on a fake window list: which meetings it tests, the one prompt per
// disappearance, the suspension and its lifting, and answers that come back too late.
#include "detection/calendar_event_monitor.h"
#include "detection/ignored_meetings_helper.h"
#include "platform/clock/clock.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_end_detector.h"
#include "session/meeting_session_manager.h"
#include "support/fake_clock.h"
#include "support/fake_timer_source.h"
#include "support/fake_window_system.h"
#include "support/session_stack.h"
#include "support/task_runner.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const WindowApplication kZoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), 200};
const WindowApplication kChromium{QStringLiteral("com.google.Chrome"), QStringLiteral("Chromium"), 100};

WindowInfo window(WindowId id, const WindowApplication &owner, const QString &title, bool onScreen = true)
{
    return {id, title, owner, QRect(0, 0, 800, 600), onScreen};
}

MeetingWindowData meetingWindow(WindowId id, const WindowApplication &owner, const QString &title)
{
    return {owner.bundleIdentifier, owner.name, title, id, FakeClock().now()};
}

struct Rig : SessionStack
{
    FakeWindowSystem windows;
    RecordingOverlay overlay;
    RecordingTranscriptions transcriptions;
    IgnoredMeetingsHelper ignored{clock};
    ActiveMeetingCoordinator coordinator{sessions, overlay, transcriptions, ignored, clock};
    MeetingEndDetector detector{coordinator, ignored, windows, overlay, clock, timers};

    Rig() { detector.start(); }
    // The detector's timer: the last one made (the session manager made those before it).
    FakeTimer &timer() const { return *timers.timer(timers.count() - 1); }
    void tick()
    {
        timer().fire();
        QCoreApplication::processEvents();
    }
    void startFromWindow(const MeetingWindowData &data, MeetingPlatform platform)
    {
        QVERIFY(TestTasks::run(coordinator.startMeetingFromWindow(data, platform)).finished);
    }
};
} // namespace

class MeetingEndDetectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void onlyDesktopMeetingWindowsAreTested();
    void aClosedWindowPromptsOnce();
    void continueTrackingTestsAgain();
    void unreadableWindowListCountsAsGone();
    void answerForAnotherMeetingIsDropped();
    void startAndStop();
};

void MeetingEndDetectorTest::onlyDesktopMeetingWindowsAreTested()
{
    Rig rig;
    rig.tick(); // no meeting
    QVERIFY(TestTasks::run(rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting"))).finished);
    rig.tick(); // manual meeting without a window
    QCOMPARE(rig.windows.listingCount(), 0);
    QCOMPARE(rig.overlay.endedPrompts, 0);

    // A browser meeting's window may go: never a prompt.
    Rig browser;
    browser.startFromWindow(meetingWindow(7, kChromium, QStringLiteral("Meet - abc-defg-hij")), MeetingPlatform::googleMeet);
    browser.tick();
    QCOMPARE(browser.windows.listingCount(), 0);
    QCOMPARE(browser.overlay.endedPrompts, 0);

    // A desktop window attached to the manual meeting is watched from then on.
    rig.windows.setWindows({window(9, kZoom, QStringLiteral("Zoom Meeting"))});
    QVERIFY(TestTasks::run(rig.coordinator.attachWindow(meetingWindow(9, kZoom, QStringLiteral("Zoom Meeting")))).finished);
    rig.tick();
    QCOMPARE(rig.windows.listingCount(), 1);
    QCOMPARE(rig.overlay.endedPrompts, 0);
    rig.windows.setWindows({});
    rig.tick();
    QCOMPARE(rig.overlay.endedPrompts, 1);
}

void MeetingEndDetectorTest::aClosedWindowPromptsOnce()
{
    Rig rig;
    rig.windows.setWindows({window(9, kZoom, QStringLiteral("Zoom Meeting"))});
    rig.startFromWindow(meetingWindow(9, kZoom, QStringLiteral("Zoom Meeting")), MeetingPlatform::zoom);
    rig.tick();
    QCOMPARE(rig.overlay.endedPrompts, 0);

    rig.windows.setWindows({window(9, kZoom, QStringLiteral("Zoom Meeting"), false)}); // minimised
    rig.tick();
    QCOMPARE(rig.overlay.endedPrompts, 1);
    QVERIFY(rig.ignored.isEndDetectionSuppressed(rig.coordinator.currentMeeting()->id));
    const int listings = rig.windows.listingCount();
    rig.tick();
    rig.tick();
    QCOMPARE(rig.overlay.endedPrompts, 1);
    QCOMPARE(rig.windows.listingCount(), listings); // suspended: no listing at all
    QVERIFY(rig.coordinator.currentMeeting()); // the detector never ends a meeting
}

void MeetingEndDetectorTest::continueTrackingTestsAgain()
{
    Rig rig;
    rig.startFromWindow(meetingWindow(9, kZoom, QStringLiteral("Zoom Meeting")), MeetingPlatform::zoom);
    rig.tick();
    QCOMPARE(rig.overlay.endedPrompts, 1);

    // "Continue tracking" while the window is still gone: the prompt comes back.
    rig.ignored.resumeEndDetection(rig.coordinator.currentMeeting()->id);
    rig.tick();
    QCOMPARE(rig.overlay.endedPrompts, 2);

    // ... and not once the window is back.
    rig.ignored.resumeEndDetection(rig.coordinator.currentMeeting()->id);
    rig.windows.setWindows({window(9, kZoom, QStringLiteral("Zoom Meeting"))});
    rig.tick();
    QCOMPARE(rig.overlay.endedPrompts, 2);

    // Stopping empties the ignore list (the orchestrator's part); started again, the window is tested.
    rig.windows.setWindows({});
    rig.tick();
    QCOMPARE(rig.overlay.endedPrompts, 3);
    rig.detector.stop();
    rig.ignored.clearAll();
    rig.detector.start();
    rig.tick();
    QCOMPARE(rig.overlay.endedPrompts, 4);
}

void MeetingEndDetectorTest::unreadableWindowListCountsAsGone()
{
    Rig rig;
    rig.windows.setWindows({window(9, kZoom, QStringLiteral("Zoom Meeting"))});
    rig.startFromWindow(meetingWindow(9, kZoom, QStringLiteral("Zoom Meeting")), MeetingPlatform::zoom);
    rig.windows.setFailure(QStringLiteral("no window manager"));
    rig.tick();
    QCOMPARE(rig.overlay.endedPrompts, 1);
}

void MeetingEndDetectorTest::answerForAnotherMeetingIsDropped()
{
    Rig rig;
    rig.startFromWindow(meetingWindow(9, kZoom, QStringLiteral("Zoom Meeting")), MeetingPlatform::zoom);
    rig.windows.setHoldingListings(true);
    rig.tick();
    // While the window list is read, the meeting ends and another one starts.
    QVERIFY(TestTasks::run(rig.coordinator.endMeeting(false)).finished);
    rig.startFromWindow(meetingWindow(11, kZoom, QStringLiteral("Zoom Meeting 2")), MeetingPlatform::zoom);
    rig.windows.setWindows({window(11, kZoom, QStringLiteral("Zoom Meeting 2"))});
    rig.windows.releaseListings();
    QCoreApplication::processEvents();
    QCOMPARE(rig.overlay.endedPrompts, 0);
    QVERIFY(!rig.ignored.isEndDetectionSuppressed(rig.coordinator.currentMeeting()->id));

    // Detection stopped while the list was read: nothing either.
    rig.windows.setWindows({});
    rig.tick();
    rig.detector.stop();
    rig.windows.releaseListings();
    QCoreApplication::processEvents();
    QCOMPARE(rig.overlay.endedPrompts, 0);
}

void MeetingEndDetectorTest::startAndStop()
{
    Rig rig;
    QVERIFY(rig.detector.isRunning());
    QCOMPARE(rig.timer().interval(), std::chrono::milliseconds(5000));
    const int timersBefore = rig.timers.count();
    rig.detector.start();
    QCOMPARE(rig.timers.count(), timersBefore); // one timer, started over
    QCOMPARE(rig.timer().starts(), 2);
    rig.detector.stop();
    QVERIFY(!rig.detector.isRunning());
}

QTEST_GUILESS_MAIN(MeetingEndDetectorTest)
#include "tst_meeting_end_detector.moc"
