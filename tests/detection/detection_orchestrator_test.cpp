// Detection switched on and off as one: what start and stop reach, that both are idempotent, and
// that stopping forgets what the user declined but leaves a running meeting alone.
#include "detection/calendar_event_monitor.h"
#include "detection/detection_orchestrator.h"
#include "detection/ignored_meetings_helper.h"
#include "detection/meeting_end_detection.h"
#include "detection_doubles.h"
#include "platform/clock/clock.h"
#include "platform/clock/timer.h"
#include "platform/windows/fake_window_system.h"

#include <QSignalSpy>
#include <QtTest>

namespace {
const WindowApplication kChromium{QStringLiteral("com.google.Chrome"), QStringLiteral("Chromium"), 100};

// Counts calls so a test can check that start and stop each reach the end detector exactly once,
// or not at all.
class CountingEndDetection final : public MeetingEndDetection
{
public:
    void start() override { ++starts; }
    void stop() override { ++stops; }
    int starts = 0;
    int stops = 0;
};

// The orchestrator is declared last, so it is built after everything it refers to and destroyed
// before any of them.
struct Rig
{
    FakeClock clock;
    FakeTimerSource timers;
    FakeWindowSystem windows;
    RecordingCoordinator coordinator;
    RecordingPromptPresenter prompts;
    IgnoredMeetingsHelper ignored{clock};
    CalendarEventMonitor monitor;
    CountingEndDetection endDetection;
    DetectionOrchestrator orchestrator;

    // With false the orchestrator gets nullptr instead of an end detector; the lambda always
    // returns the same 1280 by 800 rectangle.
    explicit Rig(bool withEndDetection = true)
        : orchestrator({windows, coordinator, prompts, ignored, monitor, clock, timers,
                        [] { return std::optional<QRect>(QRect(0, 0, 1280, 800)); }, withEndDetection ? &endDetection : nullptr})
    {
    }
};
} // namespace

class DetectionOrchestratorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startAndStopAreIdempotent();
    void runningDetectorsFindMeetings();
    void stopEmptiesTheIgnoreListAndKeepsTheMeeting();
    void manualStartsReachTheCoordinator();
    void withoutAnEndDetector();
};

void DetectionOrchestratorTest::startAndStopAreIdempotent()
{
    Rig rig;
    QSignalSpy running(&rig.orchestrator, &DetectionOrchestrator::isRunningChanged);
    QVERIFY(!rig.orchestrator.isRunning());
    // Stopping something that never started emits no change and does not stop the end detector.
    rig.orchestrator.stop();
    QCOMPARE(running.size(), 0);
    QCOMPARE(rig.endDetection.stops, 0);

    rig.orchestrator.start();
    // The second start changes nothing: still one signal and one end-detector start.
    rig.orchestrator.start();
    QVERIFY(rig.orchestrator.isRunning());
    QCOMPARE(running.size(), 1);
    QCOMPARE(rig.endDetection.starts, 1);
    QVERIFY(rig.orchestrator.activeMeetingDetector().isMonitoring());
    QVERIFY(!rig.orchestrator.activeMeetingDetector().isPolling()); // waits for an activation
    QVERIFY(rig.orchestrator.calendarEventDetector().isRunning());

    rig.orchestrator.stop();
    rig.orchestrator.stop();
    QVERIFY(!rig.orchestrator.isRunning());
    QCOMPARE(running.size(), 2);
    // The first argument of the last emission is the new state, false after the stop.
    QCOMPARE(running.last().first().toBool(), false);
    QCOMPARE(rig.endDetection.stops, 1);
    QVERIFY(!rig.orchestrator.activeMeetingDetector().isMonitoring());
    QVERIFY(!rig.orchestrator.calendarEventDetector().isRunning());
}

void DetectionOrchestratorTest::runningDetectorsFindMeetings()
{
    Rig rig;
    CalendarEvent soon;
    soon.eventId = QStringLiteral("e1");
    soon.eventTitle = QStringLiteral("Renewal call");
    // Thirty seconds ahead, close enough that the calendar prompt appears as soon as detection
    // starts.
    soon.startTimestampUtc = rig.clock.now().addSecs(30);
    rig.monitor.setUpcomingEvents({soon});
    rig.windows.setWindows({{1, QStringLiteral("Meet - abc-defg-hij - Chromium"), kChromium, QRect(0, 0, 900, 700), true}});

    // Before start nobody listens, so this activation prompts nothing.
    rig.windows.activate(kChromium);
    QVERIFY(rig.prompts.detectionPrompts.isEmpty() && rig.prompts.calendarPrompts.isEmpty());

    rig.orchestrator.start();
    QCOMPARE(rig.prompts.calendarPrompts.size(), 1); // checked at once
    QVERIFY(rig.prompts.detectionPrompts.isEmpty()); // waits for the next activation
    // Start alone does not poll windows; only a later activation does.
    rig.windows.activate(kChromium);
    QCOMPARE(rig.prompts.detectionPrompts.size(), 1);
    QCOMPARE(rig.prompts.detectionPrompts.first().placement.meetingApp, MeetingPlatform::googleMeet);
}

void DetectionOrchestratorTest::stopEmptiesTheIgnoreListAndKeepsTheMeeting()
{
    Rig rig;
    rig.orchestrator.start();
    rig.windows.setWindows({{1, QStringLiteral("Meet - abc"), kChromium, QRect(0, 0, 900, 700), true}});
    rig.windows.activate(kChromium);
    // Declining puts the Meet handler on the ignore list, so the next activation is held back.
    rig.prompts.detectionPrompts.first().actions.onDecline();
    rig.windows.activate(kChromium);
    QCOMPARE(rig.prompts.detectionPrompts.size(), 1); // declined: held back

    rig.coordinator.meeting = ActiveMeetingData::manualStart(rig.clock.now());
    // Suppression is set here so the stop below can be seen to clear it.
    rig.ignored.suppressEndDetection(rig.coordinator.meeting->id);
    rig.orchestrator.stop();
    QVERIFY(rig.coordinator.meeting); // the meeting goes on
    QVERIFY(!rig.ignored.isEndDetectionSuppressed(rig.coordinator.meeting->id));

    // Without a current meeting the detector offers the window again instead of attaching it.
    rig.coordinator.meeting.reset();
    rig.orchestrator.start();
    rig.windows.activate(kChromium);
    // Two prompts: the decline before the stop no longer holds anything back.
    QCOMPARE(rig.prompts.detectionPrompts.size(), 2); // nothing is held back after a new start
}

void DetectionOrchestratorTest::manualStartsReachTheCoordinator()
{
    Rig rig;
    // Compares addresses, so it checks that the manual-start detector uses this very coordinator
    // object, not a copy.
    QCOMPARE(&rig.orchestrator.manualStartDetector().coordinator(), static_cast<ActiveMeetingCoordination *>(&rig.coordinator));
}

// Until the live-meeting side provides an end detector, detection runs without one.
void DetectionOrchestratorTest::withoutAnEndDetector()
{
    Rig rig(false);
    rig.orchestrator.start();
    QVERIFY(rig.orchestrator.calendarEventDetector().isRunning());
    rig.orchestrator.stop();
    QVERIFY(!rig.orchestrator.isRunning());
    // A sum of zero means neither start nor stop was called on the detector that was left out.
    QCOMPARE(rig.endDetection.starts + rig.endDetection.stops, 0);
}

QTEST_MAIN(DetectionOrchestratorTest)
#include "detection_orchestrator_test.moc"
