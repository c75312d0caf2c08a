// The window detector on a fake window system: when it polls, what it offers, what it holds back,
// and how it copes with reads that fail or are still in flight.
#include "detection/active_meeting_detector.h"
#include "detection/ignored_meetings_helper.h"
#include "detection/meeting_window_inspector.h"
#include "detection_doubles.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"
#include "platform/windows/fake_window_system.h"
#include "support/diagnostic_capture.h"

#include <QtTest>

namespace {
const WindowApplication kChromium{QStringLiteral("com.google.Chrome"), QStringLiteral("Chromium"), 100};
const WindowApplication kFirefox{QStringLiteral("org.mozilla.firefox"), QStringLiteral("Firefox"), 150};
const WindowApplication kZoom{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), 200};
const WindowApplication kTerminal{QStringLiteral("x11.wmclass.xterm"), QStringLiteral("XTerm"), 300};
constexpr qint64 kSecond = 1000;

WindowInfo window(WindowId id, const WindowApplication &owner, const QString &title)
{
    return {id, title, owner, QRect(10, 20, 800, 600), true};
}

struct Rig
{
    FakeClock clock;
    FakeTimerSource timers;
    FakeWindowSystem windows;
    MeetingWindowInspector inspector{windows, clock};
    RecordingCoordinator coordinator;
    IgnoredMeetingsHelper ignored{clock};
    RecordingPromptPresenter prompts;
    std::unique_ptr<ActiveMeetingDetector> detector =
        std::make_unique<ActiveMeetingDetector>(windows, inspector, coordinator, ignored, prompts, clock, timers);

    Rig() { detector->startMonitoring(); }
    FakeTimer &pollTimer() { return *timers.timer(0); }
    // The user brings the application to the front, showing these windows.
    void bringToFront(const WindowApplication &application, QList<WindowInfo> shown)
    {
        windows.setWindows(std::move(shown));
        windows.activate(application);
    }
    void meetIn(const WindowApplication &browser, const QString &title, WindowId id = 1)
    {
        bringToFront(browser, {window(id, browser, title)});
    }
    // What the front window shows now, seen at the next tick.
    void showThenTick(QList<WindowInfo> shown)
    {
        windows.setWindows(std::move(shown));
        pollTimer().fire();
    }
    int offered() const { return int(prompts.detectionPrompts.size()); }
    // Held reads go on (from the event loop) and new ones are answered at once.
    void releaseReads()
    {
        windows.setHoldingListings(false);
        windows.releaseListings();
        QCoreApplication::processEvents();
    }
};
} // namespace

class ActiveMeetingDetectorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pollingBeginsWithAnActivation();
    void offersARecognisedWindowOnce();
    void activationAndNewTitlesOfferAgain();
    void acceptingStartsTheMeeting();
    void decliningHoldsBackTheHandler();
    void userEndedCooldownHoldsBackTheTitle();
    void attachesToAMeetingWithoutWindow();
    void otherPlatformWhileAMeetingHasItsWindow();
    void failedReadRecordsAndOffersNothing();
    void overlappingPollsAreSkipped();
    void pollsOfAnEarlierRunAreDiscarded();
    void stopAndStartAgain();
    void detectorGoneWhileReading();
};

void ActiveMeetingDetectorTest::pollingBeginsWithAnActivation()
{
    Rig rig;
    // Already in front when monitoring starts: not offered until some application is activated.
    rig.windows.setFrontmostApplication(kChromium);
    rig.windows.setWindows({window(1, kChromium, QStringLiteral("Meet - abc-defg-hij - Chromium"))});
    QVERIFY(!rig.detector->isPolling());
    rig.pollTimer().fire();
    QCOMPARE(rig.windows.listingCount(), 0);

    DiagnosticCapture diagnostics;
    rig.windows.activate(kChromium);
    QVERIFY(rig.detector->isPolling());
    QCOMPARE(rig.pollTimer().interval(), std::chrono::milliseconds(1000));
    QCOMPARE(rig.offered(), 1); // the first poll does not wait for the first tick
    const ActiveMeetingData &placement = rig.prompts.detectionPrompts.first().placement;
    QCOMPARE(placement.source, MeetingStartSource::windowDetected);
    QCOMPARE(placement.meetingApp, MeetingPlatform::googleMeet);
    QVERIFY(!placement.disableAutoEndDetection);
    QVERIFY(placement.hasSeenMeetingWindow);
    QCOMPARE(placement.window->title, QStringLiteral("Meet - abc-defg-hij"));
    QCOMPARE(placement.window->windowID, std::optional<quint32>(1));
    QVERIFY(diagnostics.contains(QStringLiteral("⚠️ ActiveMeetingDetector: No active meeting - showing detection notification")));
    QVERIFY(!rig.coordinator.meeting); // the placement record never becomes the meeting

    // An activation that names no application changes nothing.
    rig.windows.activate(WindowApplication{});
    QCOMPARE(rig.offered(), 1);
}

void ActiveMeetingDetectorTest::offersARecognisedWindowOnce()
{
    Rig rig;
    rig.meetIn(kChromium, QStringLiteral("Meet - abc - Chromium"));
    rig.pollTimer().fire();
    rig.pollTimer().fire();
    QCOMPARE(rig.offered(), 1);
    // A visit to another tab of the same browser and back: the same title is not offered again.
    rig.showThenTick({window(1, kChromium, QStringLiteral("Inbox - Chromium"))});
    rig.showThenTick({window(1, kChromium, QStringLiteral("Meet - abc - Chromium"))});
    QCOMPARE(rig.offered(), 1);
    QCOMPARE(rig.detector->lastSeenWindowTitle(), std::optional<QString>(QStringLiteral("Meet - abc")));
}

void ActiveMeetingDetectorTest::activationAndNewTitlesOfferAgain()
{
    Rig rig;
    rig.meetIn(kChromium, QStringLiteral("Meet - abc"));
    rig.bringToFront(kTerminal, {window(2, kTerminal, QStringLiteral("shell")), window(1, kChromium, QStringLiteral("Meet - abc"))});
    QCOMPARE(rig.offered(), 1);
    rig.meetIn(kChromium, QStringLiteral("Meet - abc"));
    QCOMPARE(rig.offered(), 2);
    // A second meeting tab in the same application.
    rig.showThenTick({window(1, kChromium, QStringLiteral("Meet - xyz"))});
    QCOMPARE(rig.offered(), 3);
}

void ActiveMeetingDetectorTest::acceptingStartsTheMeeting()
{
    Rig rig;
    rig.bringToFront(kZoom, {window(7, kZoom, QStringLiteral("Zoom Meeting"))});
    QCOMPARE(rig.offered(), 1);
    rig.prompts.detectionPrompts.first().actions.onJoin();
    QCOMPARE(rig.coordinator.windowStarts.size(), 1);
    QCOMPARE(rig.coordinator.windowStarts.first().platform, MeetingPlatform::zoom);
    QCOMPARE(rig.coordinator.windowStarts.first().window.windowID, std::optional<quint32>(7));
    QCOMPARE(rig.coordinator.windowStarts.first().window.bundleID, kZoom.bundleIdentifier);
}

void ActiveMeetingDetectorTest::decliningHoldsBackTheHandler()
{
    Rig rig;
    rig.meetIn(kChromium, QStringLiteral("Meet - abc"));
    rig.prompts.detectionPrompts.first().actions.onDecline();
    // No Google Meet window in any browser for 1,800 seconds; Zoom still is offered.
    rig.meetIn(kFirefox, QStringLiteral("Meet – other"), 2);
    rig.meetIn(kChromium, QStringLiteral("Meet - third"), 3);
    QCOMPARE(rig.offered(), 1);
    rig.bringToFront(kZoom, {window(4, kZoom, QStringLiteral("Zoom Meeting"))});
    QCOMPARE(rig.offered(), 2);
    rig.clock.advance(1'800 * kSecond);
    rig.meetIn(kChromium, QStringLiteral("Meet - abc"));
    QCOMPARE(rig.offered(), 3);
}

void ActiveMeetingDetectorTest::userEndedCooldownHoldsBackTheTitle()
{
    Rig rig;
    rig.ignored.addUserEndedCooldown({kZoom.bundleIdentifier, kZoom.name, QStringLiteral("Zoom Meeting"), 1u, rig.clock.now()});
    rig.bringToFront(kZoom, {window(4, kZoom, QStringLiteral("Zoom Meeting"))});
    QCOMPARE(rig.offered(), 0);
    // Held back, but recorded: not looked at again until the title changes.
    QCOMPARE(rig.detector->lastSeenWindowTitle(), std::optional<QString>(QStringLiteral("Zoom Meeting")));
    rig.showThenTick({window(4, kZoom, QStringLiteral("Zoom Webinar"))});
    QCOMPARE(rig.offered(), 1);
}

void ActiveMeetingDetectorTest::attachesToAMeetingWithoutWindow()
{
    Rig rig;
    rig.coordinator.meeting = ActiveMeetingData::manualStart(rig.clock.now());
    DiagnosticCapture diagnostics;
    rig.bringToFront(kZoom, {window(4, kZoom, QStringLiteral("Zoom Meeting"))});
    QCOMPARE(rig.offered(), 0);
    QCOMPARE(rig.coordinator.attachedWindows.size(), 1);
    QCOMPARE(rig.coordinator.attachedWindows.first().title, QStringLiteral("Zoom Meeting"));
    QVERIFY(diagnostics.contains(QStringLiteral("✅ ActiveMeetingDetector: Active meeting found - handling window detection")));
    // Once the meeting has a window, later meeting windows are not attached.
    rig.coordinator.meeting->hasSeenMeetingWindow = true;
    rig.coordinator.meeting->meetingApp = MeetingPlatform::zoom;
    rig.showThenTick({window(4, kZoom, QStringLiteral("Zoom Webinar"))});
    QCOMPARE(rig.coordinator.attachedWindows.size(), 1);
    QCOMPARE(rig.offered(), 0);
}

void ActiveMeetingDetectorTest::otherPlatformWhileAMeetingHasItsWindow()
{
    Rig rig;
    rig.coordinator.meeting = ActiveMeetingData::windowStart({kZoom.bundleIdentifier, kZoom.name, QStringLiteral("Zoom Meeting"), 4u,
                                                              rig.clock.now()},
                                                             MeetingPlatform::zoom, rig.clock.now());
    DiagnosticCapture diagnostics;
    rig.bringToFront(kZoom, {window(5, kZoom, QStringLiteral("Zoom Webinar"))});
    rig.meetIn(kChromium, QStringLiteral("Meet - abc"));
    QCOMPARE(diagnostics.lines().filter(QStringLiteral("placeholder for switch notification")),
             QStringList{QStringLiteral("🔄 ActiveMeetingDetector: Different meeting app detected - placeholder for switch notification")});
    QVERIFY(rig.coordinator.attachedWindows.isEmpty());
    QCOMPARE(rig.offered(), 0);
}

// A read of the window list that fails is not "no meeting window": nothing is recorded or offered.
void ActiveMeetingDetectorTest::failedReadRecordsAndOffersNothing()
{
    Rig rig;
    rig.meetIn(kChromium, QStringLiteral("Meet - abc"));
    rig.windows.setFailure(QStringLiteral("lost"));
    rig.showThenTick({window(1, kChromium, QStringLiteral("Meet - xyz"))});
    QCOMPARE(rig.offered(), 1);
    QCOMPARE(rig.detector->lastSeenWindowTitle(), std::optional<QString>(QStringLiteral("Meet - abc")));
    QVERIFY(rig.detector->isPolling());
    rig.windows.setFailure(std::nullopt);
    rig.pollTimer().fire();
    QCOMPARE(rig.offered(), 2);
    QCOMPARE(rig.prompts.detectionPrompts.last().placement.window->title, QStringLiteral("Meet - xyz"));
}

// A tick while the previous poll still waits for the window list does not start a second read,
// so a slow window server cannot lead to two prompts for one window.
void ActiveMeetingDetectorTest::overlappingPollsAreSkipped()
{
    Rig rig;
    rig.windows.setHoldingListings(true);
    rig.meetIn(kChromium, QStringLiteral("Meet - abc"));
    rig.pollTimer().fire();
    rig.pollTimer().fire();
    QCOMPARE(rig.windows.listingCount(), 1);
    rig.releaseReads();
    QCOMPARE(rig.offered(), 1);
    rig.pollTimer().fire();
    QCOMPARE(rig.windows.listingCount(), 2);
    QCOMPARE(rig.offered(), 1);
}

void ActiveMeetingDetectorTest::pollsOfAnEarlierRunAreDiscarded()
{
    Rig rig;
    rig.windows.setHoldingListings(true);
    rig.meetIn(kChromium, QStringLiteral("Meet - abc"));
    // Another activation starts polling over: its first read is not skipped.
    rig.windows.activate(kChromium);
    QCOMPARE(rig.windows.listingCount(), 2);
    rig.releaseReads();
    QCOMPARE(rig.offered(), 1);
}

void ActiveMeetingDetectorTest::stopAndStartAgain()
{
    Rig rig;
    rig.windows.setHoldingListings(true);
    rig.meetIn(kChromium, QStringLiteral("Meet - abc"));
    rig.detector->stopMonitoring();
    QVERIFY(!rig.detector->isPolling());
    QVERIFY(!rig.detector->isMonitoring());
    rig.releaseReads();
    QCOMPARE(rig.offered(), 0); // stopped while it read: nothing is offered
    QCOMPARE(rig.detector->lastSeenWindowTitle(), std::nullopt);

    rig.windows.activate(kChromium);
    QCOMPARE(rig.windows.listingCount(), 1); // no one listens while stopped
    rig.detector->startMonitoring();
    rig.detector->startMonitoring(); // once is enough
    rig.windows.activate(kChromium);
    QCOMPARE(rig.windows.listingCount(), 2);
    QCOMPARE(rig.offered(), 1);
}

void ActiveMeetingDetectorTest::detectorGoneWhileReading()
{
    Rig rig;
    rig.windows.setHoldingListings(true);
    rig.meetIn(kChromium, QStringLiteral("Meet - abc"));
    rig.detector.reset();
    rig.releaseReads();
    QCOMPARE(rig.offered(), 0);
}

QTEST_GUILESS_MAIN(ActiveMeetingDetectorTest)
#include "active_meeting_detector_test.moc"
