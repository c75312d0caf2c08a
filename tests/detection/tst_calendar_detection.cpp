// Calendar detection with a fake clock and timer: which events are due, how often their prompt
// is raised, what declining and joining do, and attaching to a meeting already running.
#include "detection/calendar_event_detector.h"
#include "detection/calendar_event_monitor.h"
#include "detection/ignored_meetings_helper.h"
#include "detection_doubles.h"
#include "platform/clock/clock.h"
#include "support/diagnostic_capture.h"
#include "support/fake_clock.h"
#include "support/fake_timer_source.h"

#include <QRegularExpression>
#include <QtTest>

namespace {
// Milliseconds, the unit FakeClock::advance and the lead times use.
constexpr qint64 kSecond = 1000;
const QRect kScreen(0, 0, 1920, 1080);

// Wires one CalendarEventDetector to recording doubles. Members are built in declaration order, so
// every dependency exists before the detector, and the detector, declared last, is destroyed
// first.
struct Rig
{
    FakeClock clock;
    FakeTimerSource timers;
    CalendarEventMonitor monitor;
    RecordingCoordinator coordinator;
    // Reads the same clock, so advancing it also ages any dismissal the helper stores.
    IgnoredMeetingsHelper ignored{clock};
    RecordingPromptPresenter prompts;
    // The detector asks through the lambda below at every check, so resetting this member takes
    // the screen away between checks.
    std::optional<QRect> screen = kScreen;
    std::unique_ptr<CalendarEventDetector> detector = std::make_unique<CalendarEventDetector>(
        monitor, coordinator, ignored, prompts, clock, timers, [this] { return screen; });

    // The detector's periodic timer; it exists only after start().
    FakeTimer &timer() { return *timers.timer(0); }
    CalendarEvent event(const QString &id, std::optional<qint64> leadMilliseconds)
    {
        CalendarEvent event;
        event.eventId = id;
        event.eventTitle = QStringLiteral("Call ") + id;
        event.meetingApp = MeetingPlatform::zoom;
        // No lead leaves the event without a start time.
        if (leadMilliseconds)
            event.startTimestampUtc = clock.now().addMSecs(*leadMilliseconds);
        return event;
    }
    // Counts every calendar prompt shown, repeats of the same event included.
    int raised() const { return int(prompts.calendarPrompts.size()); }
    PromptActions &lastPrompt() { return prompts.calendarPrompts.last().actions; }
    // Ten seconds later, the next check.
    void nextCheck()
    {
        // The clock moves before the timer fires, so the check sees times exactly 10 s apart.
        clock.advance(10 * kSecond);
        timer().fire();
    }
};
} // namespace

class CalendarDetectionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void leadTimeBoundaries_data();
    void leadTimeBoundaries();
    void checksAtOnceAndEveryTenSeconds();
    void promptOnScreenIsRaisedAgainAtEveryCheck();
    void decliningHoldsTheEventBackForADay();
    void joiningStartsTheMeeting();
    void activeMeetingTakesTheFirstDueEvent();
    void eventsInListOrder();
    void promptPlacement();
    void logLines();
    void detectorGoneBeforeTheAnswer();
};

// Taken together, the rows show an event is due when its start is more than 0 and at most 60 000
// ms ahead: 60 000 passes, 60 001 and 0 do not.
void CalendarDetectionTest::leadTimeBoundaries_data()
{
    QTest::addColumn<std::optional<qint64>>("lead");
    QTest::addColumn<bool>("handled");
    QTest::newRow("45 s ahead") << std::optional<qint64>(45'000) << true;
    QTest::newRow("exactly 60 s ahead") << std::optional<qint64>(60'000) << true;
    QTest::newRow("1 ms ahead") << std::optional<qint64>(1) << true;
    QTest::newRow("60.5 s ahead") << std::optional<qint64>(60'500) << false;
    QTest::newRow("60.001 s ahead") << std::optional<qint64>(60'001) << false;
    QTest::newRow("starting now") << std::optional<qint64>(0) << false;
    QTest::newRow("started a minute ago") << std::optional<qint64>(-60'000) << false;
    QTest::newRow("no start time") << std::optional<qint64>() << false;
}

void CalendarDetectionTest::leadTimeBoundaries()
{
    QFETCH(std::optional<qint64>, lead);
    QFETCH(bool, handled);
    Rig rig;
    rig.monitor.setUpcomingEvents({rig.event(QStringLiteral("a"), lead)});
    // Calls one check directly; the timer is not needed for it.
    rig.detector->checkUpcomingEvents();
    QCOMPARE(rig.raised(), handled ? 1 : 0);
}

void CalendarDetectionTest::checksAtOnceAndEveryTenSeconds()
{
    Rig rig;
    // Nothing is due before the home screen has handed over the calendar.
    rig.detector->start();
    QCOMPARE(rig.raised(), 0);
    QVERIFY(rig.detector->isRunning());
    QCOMPARE(rig.timer().interval(), std::chrono::milliseconds(10'000));

    rig.monitor.setUpcomingEvents({rig.event(QStringLiteral("a"), 45'000)});
    rig.detector->start(); // a second start replaces the timer and checks at once
    // After the second start the source still holds a single timer.
    QCOMPARE(rig.timers.count(), 1);
    QCOMPARE(rig.raised(), 1);
    // Each check raises it again, until the event begins.
    for (int check = 0; check < 4; ++check)
        rig.nextCheck();
    QCOMPARE(rig.raised(), 5); // at 0, 10, 20, 30 and 40 seconds
    // At 50 s the start is 5 s past, outside the window, so nothing new is raised.
    rig.nextCheck();           // 50 s: the event has begun
    QCOMPARE(rig.raised(), 5);

    rig.detector->stop();
    QVERIFY(!rig.detector->isRunning());
}

// A calendar prompt still on screen is raised again at every check (brought forward anew);
// once it is declined (or runs out, its own decline) it is not.
void CalendarDetectionTest::promptOnScreenIsRaisedAgainAtEveryCheck()
{
    Rig rig;
    // Lead 55 s: checks at 0, 10 and 20 s (55, 45 and 35 s ahead) give three prompts, all for "a".
    rig.monitor.setUpcomingEvents({rig.event(QStringLiteral("a"), 55'000)});
    rig.detector->start();
    rig.nextCheck();
    rig.nextCheck();
    QCOMPARE(rig.raised(), 3);
    for (const auto &prompt : std::as_const(rig.prompts.calendarPrompts))
        QCOMPARE(prompt.event.eventId, QStringLiteral("a"));
    rig.lastPrompt().onDecline();
    // At 30 s "a" is still 25 s ahead, yet the decline keeps it from being raised.
    rig.nextCheck();
    QCOMPARE(rig.raised(), 3);
}

void CalendarDetectionTest::decliningHoldsTheEventBackForADay()
{
    Rig rig;
    rig.monitor.setUpcomingEvents({rig.event(QStringLiteral("a"), 30'000), rig.event(QStringLiteral("b"), 40'000)});
    rig.detector->start();
    QCOMPARE(rig.raised(), 2);
    rig.prompts.calendarPrompts.first().actions.onDecline();
    rig.nextCheck();
    // At 10 s only "b" (30 s ahead) is raised; the declined "a" (20 s ahead) is skipped.
    QCOMPARE(rig.raised(), 3);
    QCOMPARE(rig.prompts.calendarPrompts.last().event.eventId, QStringLiteral("b"));
    QVERIFY(rig.ignored.isCalendarEventDismissed(QStringLiteral("a")));

    // A day later the same event (moved to start soon again) is offered once more.
    rig.clock.advance(86'400 * kSecond);
    rig.monitor.setUpcomingEvents({rig.event(QStringLiteral("a"), 30'000)});
    rig.timer().fire();
    // The dismissal no longer holds after a day, so "a" is raised again as the fourth prompt.
    QCOMPARE(rig.raised(), 4);
}

void CalendarDetectionTest::joiningStartsTheMeeting()
{
    Rig rig;
    const CalendarEvent event = rig.event(QStringLiteral("a"), 50'000);
    rig.monitor.setUpcomingEvents({event});
    rig.detector->start();
    // Joining hands the event to the coordinator as a calendar start.
    rig.lastPrompt().onJoin();
    QCOMPARE(rig.coordinator.calendarStarts.size(), 1);
    QCOMPARE(rig.coordinator.calendarStarts.first().eventId, QStringLiteral("a"));

    rig.coordinator.meeting = ActiveMeetingData::calendarStart(event, rig.clock.now());
    DiagnosticCapture diagnostics;
    // Now the check takes the active-meeting path, as the single log line shows, yet it neither
    // prompts nor attaches the event the meeting began from.
    rig.nextCheck();
    QCOMPARE(rig.raised(), 1);
    QVERIFY(rig.coordinator.attachedEvents.isEmpty());
    QCOMPARE(diagnostics.lines().size(), 1);
    // endsWith because each line carries a clock-time prefix, as logLines checks.
    QVERIFY(diagnostics.lines().first().endsWith(
        QStringLiteral("🔄 CalendarEventDetector: Handling calendar event with active meeting")));
}

void CalendarDetectionTest::activeMeetingTakesTheFirstDueEvent()
{
    Rig rig;
    rig.coordinator.meeting = ActiveMeetingData::manualStart(rig.clock.now());
    // "a" is due (20 s ahead), while "b" at 90 s is not.
    rig.monitor.setUpcomingEvents({rig.event(QStringLiteral("a"), 20'000), rig.event(QStringLiteral("b"), 90'000)});
    rig.detector->start();
    // With a manually started meeting, the first due event is attached to it instead of prompted.
    QCOMPARE(rig.coordinator.attachedEvents.size(), 1);
    QCOMPARE(rig.coordinator.attachedEvents.first().eventId, QStringLiteral("a"));
    QCOMPARE(rig.raised(), 0);
    rig.coordinator.meeting->hasSeenCalendarEvent = true; // what the coordinator records
    for (int check = 0; check < 4; ++check)
        rig.nextCheck(); // "b" comes due
    QCOMPARE(rig.coordinator.attachedEvents.size(), 1);
    QCOMPARE(rig.raised(), 0);
}

void CalendarDetectionTest::eventsInListOrder()
{
    Rig rig;
    rig.monitor.setUpcomingEvents({rig.event(QStringLiteral("later"), 50'000),
                                   rig.event(QStringLiteral("sooner"), 10'000),
                                   rig.event(QStringLiteral("far"), 600'000)});
    rig.detector->checkUpcomingEvents();
    // Prompts follow list order, not start order; "far" (600 s ahead) is skipped.
    QCOMPARE(rig.raised(), 2);
    QCOMPARE(rig.prompts.calendarPrompts.at(0).event.eventId, QStringLiteral("later"));
    QCOMPARE(rig.prompts.calendarPrompts.at(1).event.eventId, QStringLiteral("sooner"));
}

void CalendarDetectionTest::promptPlacement()
{
    // Right edge minus 360, top plus 20, size 350×160. For 0..1920: x = 1920 − 360 = 1560. For a
    // screen at x 1920, 1280 wide and y 30: x = 3200 − 360 = 2840, y = 50.
    QCOMPARE(CalendarEventDetector::promptFrame(QRect(0, 0, 1920, 1080)), QRect(1560, 20, 350, 160));
    QCOMPARE(CalendarEventDetector::promptFrame(QRect(1920, 30, 1280, 994)), QRect(2840, 50, 350, 160));

    Rig rig;
    rig.monitor.setUpcomingEvents({rig.event(QStringLiteral("a"), 30'000)});
    rig.detector->checkUpcomingEvents();
    QCOMPARE(rig.prompts.calendarPrompts.first().frame, QRect(1560, 20, 350, 160));
    // Without a screen the prompt cannot be placed and is not shown; it is once one is there.
    rig.screen.reset();
    rig.detector->checkUpcomingEvents();
    // With no screen the check shows nothing, and "a" is not held back for that.
    QCOMPARE(rig.raised(), 1);
    rig.screen = kScreen;
    rig.detector->checkUpcomingEvents();
    // Once the screen is back, the same still-undeclined event is shown again.
    QCOMPARE(rig.raised(), 2);
}

void CalendarDetectionTest::logLines()
{
    Rig rig;
    rig.monitor.setUpcomingEvents({rig.event(QStringLiteral("a"), 30'000)});
    DiagnosticCapture diagnostics;
    rig.detector->checkUpcomingEvents();
    QCOMPARE(diagnostics.lines().size(), 1);
    // Allows a 12- or 24-hour bracketed time stamp directly before the message, with nothing after
    // it.
    static const QRegularExpression line(
        QStringLiteral("^\\[\\d{1,2}:\\d{2}:\\d{2}( [AP]M)?\\]🔄 CalendarEventDetector: Handling calendar event without "
                       "active meeting$"));
    // On failure, the actual captured line is printed.
    QVERIFY2(line.match(diagnostics.lines().first()).hasMatch(), qPrintable(diagnostics.lines().first()));
}

void CalendarDetectionTest::detectorGoneBeforeTheAnswer()
{
    Rig rig;
    rig.monitor.setUpcomingEvents({rig.event(QStringLiteral("a"), 30'000)});
    rig.detector->checkUpcomingEvents();
    // A copy of the callbacks outlives the detector, as a prompt still on screen would.
    PromptActions actions = rig.lastPrompt();
    rig.detector.reset();
    // Answers given after the detector is destroyed must reach neither the coordinator nor the
    // ignored-meetings helper.
    actions.onJoin();
    actions.onDecline();
    QVERIFY(rig.coordinator.calendarStarts.isEmpty());
    QVERIFY(!rig.ignored.isCalendarEventDismissed(QStringLiteral("a")));
}

QTEST_MAIN(CalendarDetectionTest)
#include "tst_calendar_detection.moc"
