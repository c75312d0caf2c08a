// The tracked meeting: every start, attach and end, with the real session manager on a fake
// backend, and an overlay and transcription chains that only count.
#include "core/date_text.h"
#include "detection/calendar_event_monitor.h"
#include "detection/ignored_meetings_helper.h"
#include "platform/clock/clock.h"
#include "session/active_meeting_coordinator.h"
#include "session/meeting_session_manager.h"
#include "support/diagnostic_capture.h"
#include "support/fake_clock.h"
#include "support/fake_timer_source.h"
#include "support/session_stack.h"
#include "support/task_runner.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Kind = FakeMeetingTrackingAPI::Kind;

// Registering the type lets MeetingWindowData serve as a QTest data column and be read back with
// QFETCH.
Q_DECLARE_METATYPE(MeetingWindowData)

namespace {
// The two windows differ in bundle ID, title and window ID, and share a fixed time so that nothing
// depends on the real clock.
const MeetingWindowData kZoomDesktop{QStringLiteral("us.zoom.xos"), QStringLiteral("Zoom"), QStringLiteral("Zoom Meeting"), 42,
                                     QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};
const MeetingWindowData kMeetInChrome{QStringLiteral("com.google.Chrome"), QStringLiteral("Chromium"),
                                      QStringLiteral("Meet - abc-defg-hij"), 43,
                                      QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC)};

// Members are built in declaration order, and the coordinator holds references to the overlay, the
// transcriptions and the ignored-meetings helper, so it must stay declared after them.
struct Rig : SessionStack
{
    RecordingOverlay overlay;
    RecordingTranscriptions transcriptions;
    IgnoredMeetingsHelper ignored{clock};
    ActiveMeetingCoordinator coordinator{sessions, overlay, transcriptions, ignored, clock};

    const std::optional<ActiveMeetingData> &meeting() const { return coordinator.currentMeeting(); }
    // Fails when the task reports that it did not finish, for example when it still waits on a
    // held API call.
    void run(QCoro::Task<void> task) { QVERIFY(TestTasks::run(std::move(task)).finished); }
    // The fake clock's time in brackets, which is the prefix some diagnostic lines carry.
    QString stamp() const { return QLatin1Char('[') + DateText::mediumTime(clock.now()) + QLatin1Char(']'); }
};

// The same event is used both to start meetings and to attach to them, and it names Teams as its
// app.
CalendarEvent calendarEvent()
{
    CalendarEvent event;
    event.eventId = QStringLiteral("event-7");
    event.eventTitle = QStringLiteral("Acme weekly");
    event.meetingApp = MeetingPlatform::microsoftTeams;
    return event;
}
} // namespace

class ActiveMeetingCoordinatorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manualStart();
    void calendarStart();
    void windowStart_data();
    void windowStart();
    void startsWhileActiveChangeNothing();
    void failedCreationStillShowsTheAssistant();
    void attachWindow_data();
    void attachWindow();
    void attachCalendarEvent();
    void endByHand();
    void theEndIsWhenItWasAskedFor();
    void endWithoutMeeting();
    void endWhileCreationPending();
    void inactivityEndsTheMeeting();
    void suppression();
};

void ActiveMeetingCoordinatorTest::manualStart()
{
    Rig rig;
    DiagnosticCapture diagnostics;
    // The spy is set up before the start, so it counts exactly the one publication that the start
    // makes.
    QSignalSpy published(&rig.coordinator, &ActiveMeetingCoordinator::currentMeetingChanged);
    rig.run(rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting")));
    QVERIFY(rig.meeting());
    QCOMPARE(rig.meeting()->source, MeetingStartSource::manual);
    QCOMPARE(rig.meeting()->meetingApp, MeetingPlatform::other);
    QVERIFY(rig.meeting()->disableAutoEndDetection);
    QVERIFY(!rig.meeting()->endTime);
    QCOMPARE(published.size(), 1);
    // createdWith holds the metadata that the fake API received, one entry per create call.
    const LiveMeetingMetadata metadata = rig.api.createdWith.at(0);
    QVERIFY(!metadata.calendarEventId);
    QCOMPARE(metadata.meetingApplication, MeetingPlatform::other);
    QCOMPARE(metadata.meetingTitleOrId, std::optional<QString>(QStringLiteral("Manual Meeting")));
    QCOMPARE(rig.overlay.assistantShown, 1);
    QCOMPARE(rig.transcriptions.starts, 1);
    // live-1 is the id the fake API gives the first meeting it creates. A manual start logs both
    // the server creation and the coordinator's line.
    QCOMPARE(diagnostics.lines(), (QStringList{QStringLiteral("✅ Meeting created on server: live-1"),
                                               QStringLiteral("✅ ActiveMeetingCoordinator: Created meeting manually")}));
}

void ActiveMeetingCoordinatorTest::calendarStart()
{
    Rig rig;
    // A calendar start carries its own event: no matching against today's list.
    rig.calendar.setUpcomingEvents({});
    DiagnosticCapture diagnostics;
    rig.run(rig.coordinator.startMeetingFromCalendarEvent(calendarEvent()));
    // The platform comes from the event's meetingApp, not from any window.
    QCOMPARE(rig.meeting()->source, MeetingStartSource::calendarEvent);
    QCOMPARE(rig.meeting()->meetingApp, MeetingPlatform::microsoftTeams);
    QVERIFY(rig.meeting()->hasSeenCalendarEvent);
    QVERIFY(rig.meeting()->disableAutoEndDetection);
    const LiveMeetingMetadata metadata = rig.api.createdWith.at(0);
    QCOMPARE(metadata.calendarEventId, std::optional<QString>(QStringLiteral("event-7")));
    QCOMPARE(metadata.meetingTitleOrId, std::optional<QString>(QStringLiteral("Acme weekly")));
    QCOMPARE(metadata.meetingApplication, MeetingPlatform::microsoftTeams);
    QCOMPARE(rig.overlay.assistantShown, 1);
    QCOMPARE(rig.transcriptions.starts, 1);
    QCOMPARE(diagnostics.lines().last(), QStringLiteral("✅ ActiveMeetingCoordinator: Created meeting from calendar event"));
}

void ActiveMeetingCoordinatorTest::windowStart_data()
{
    QTest::addColumn<MeetingWindowData>("window");
    // The platform is carried as an int and converted back to MeetingPlatform after QFETCH.
    QTest::addColumn<int>("platform");
    QTest::addColumn<bool>("autoEndDisabled");
    QTest::newRow("Zoom desktop") << kZoomDesktop << int(MeetingPlatform::zoom) << false;
    QTest::newRow("Meet in a browser") << kMeetInChrome << int(MeetingPlatform::googleMeet) << true;
    // This copy of the Zoom window gets a bundle ID and title that match no platform, so the start
    // reports other.
    MeetingWindowData unknown = kZoomDesktop;
    unknown.bundleID = QStringLiteral("x11.wmclass.notes");
    unknown.title = QStringLiteral("notes");
    QTest::newRow("no handler") << unknown << int(MeetingPlatform::other) << false;
}

void ActiveMeetingCoordinatorTest::windowStart()
{
    QFETCH(MeetingWindowData, window);
    QFETCH(int, platform);
    QFETCH(bool, autoEndDisabled);
    Rig rig;
    DiagnosticCapture diagnostics;
    rig.run(rig.coordinator.startMeetingFromWindow(window, MeetingPlatform(platform)));
    QCOMPARE(rig.meeting()->source, MeetingStartSource::windowDetected);
    QCOMPARE(rig.meeting()->disableAutoEndDetection, autoEndDisabled);
    QVERIFY(rig.meeting()->hasSeenMeetingWindow);
    QCOMPARE(rig.meeting()->window->title, window.title);
    // A window start uses the window's title as the meeting's title.
    QCOMPARE(rig.api.createdWith.at(0).meetingTitleOrId, std::optional<QString>(window.title));
    QCOMPARE(rig.api.createdWith.at(0).meetingApplication, MeetingPlatform(platform));
    QCOMPARE(rig.overlay.assistantShown, 1);
    QCOMPARE(rig.transcriptions.starts, 1);
    // Unlike a manual or calendar start, a window start logs only the server creation line.
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("✅ Meeting created on server: live-1")});
}

void ActiveMeetingCoordinatorTest::startsWhileActiveChangeNothing()
{
    Rig rig;
    rig.run(rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting")));
    const QUuid id = rig.meeting()->id;
    // The capture begins after the first start, so it only sees what the later starts log.
    DiagnosticCapture diagnostics;
    rig.run(rig.coordinator.startMeetingFromWindow(kZoomDesktop, MeetingPlatform::zoom));
    rig.run(rig.coordinator.startMeetingFromCalendarEvent(calendarEvent()));
    // A window start or calendar start while a meeting is active changes nothing and logs nothing.
    QVERIFY(diagnostics.lines().isEmpty());
    rig.run(rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting")));
    // Only a second manual start warns.
    QCOMPARE(diagnostics.lines(),
             QStringList{QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot create meeting - one already exists")});
    // The same meeting stays, with no second create, assistant or transcription.
    QCOMPARE(rig.meeting()->id, id);
    QCOMPARE(rig.api.createdWith.size(), 1);
    QCOMPARE(rig.overlay.assistantShown, 1);
    QCOMPARE(rig.transcriptions.starts, 1);
}

void ActiveMeetingCoordinatorTest::failedCreationStillShowsTheAssistant()
{
    Rig rig;
    // The create call fails as unauthorized.
    rig.api.failWith(Kind::create, APIError::unauthorized());
    rig.run(rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting")));
    // The meeting is still tracked locally, with its assistant, transcription and session, even
    // though the server refused to create it.
    QVERIFY(rig.meeting());
    QCOMPARE(rig.overlay.assistantShown, 1);
    QCOMPARE(rig.transcriptions.starts, 1);
    QVERIFY(rig.sessions.currentSession());
}

void ActiveMeetingCoordinatorTest::attachWindow_data()
{
    QTest::addColumn<bool>("calendarStart");
    QTest::addColumn<MeetingWindowData>("window");
    QTest::addColumn<int>("publications");
    QTest::addColumn<bool>("autoEndDisabled");
    // Attaching the Zoom window to a manual meeting publishes twice and turns auto end detection
    // back on. A browser Meet window attached to a calendar meeting publishes once and leaves auto
    // end detection off.
    QTest::newRow("Zoom desktop to a manual meeting") << false << kZoomDesktop << 2 << false;
    QTest::newRow("Meet browser to a calendar meeting") << true << kMeetInChrome << 1 << true;
}

void ActiveMeetingCoordinatorTest::attachWindow()
{
    QFETCH(bool, calendarStart);
    QFETCH(MeetingWindowData, window);
    QFETCH(int, publications);
    QFETCH(bool, autoEndDisabled);
    Rig rig;
    rig.run(calendarStart ? rig.coordinator.startMeetingFromCalendarEvent(calendarEvent())
                          : rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting")));
    // The platform is read before the attach, to show that attaching a window never changes it.
    const MeetingPlatform platform = rig.meeting()->meetingApp;
    QSignalSpy published(&rig.coordinator, &ActiveMeetingCoordinator::currentMeetingChanged);
    DiagnosticCapture diagnostics;
    rig.run(rig.coordinator.attachWindow(window));
    QCOMPARE(published.size(), publications);
    QCOMPARE(rig.meeting()->disableAutoEndDetection, autoEndDisabled);
    QCOMPARE(rig.meeting()->meetingApp, platform);
    QVERIFY(rig.meeting()->hasSeenMeetingWindow);
    QCOMPARE(rig.meeting()->window->windowID, window.windowID);
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("✅ ActiveMeetingCoordinator: Attached window to existing meeting")});
    QCOMPARE(rig.api.createdWith.size(), 1); // the live meeting is not told
}

void ActiveMeetingCoordinatorTest::attachCalendarEvent()
{
    Rig rig;
    DiagnosticCapture diagnostics;
    // With no active meeting, both attach calls only warn.
    rig.run(rig.coordinator.attachCalendarEvent(calendarEvent()));
    rig.run(rig.coordinator.attachWindow(kZoomDesktop));
    QCOMPARE(diagnostics.lines(),
             (QStringList{QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot attach calendar event - no active meeting"),
                          QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot attach window - no active meeting")}));

    rig.run(rig.coordinator.startMeetingFromWindow(kZoomDesktop, MeetingPlatform::zoom));
    // Attaching a calendar event to a window meeting keeps its Zoom platform, and auto end
    // detection stays on, unlike a calendar start.
    rig.run(rig.coordinator.attachCalendarEvent(calendarEvent()));
    QCOMPARE(rig.meeting()->calendarEvent->eventId, QStringLiteral("event-7"));
    QVERIFY(rig.meeting()->hasSeenCalendarEvent);
    QCOMPARE(rig.meeting()->meetingApp, MeetingPlatform::zoom);
    QVERIFY(!rig.meeting()->disableAutoEndDetection);
}

void ActiveMeetingCoordinatorTest::endByHand()
{
    Rig rig;
    rig.run(rig.coordinator.startMeetingFromWindow(kZoomDesktop, MeetingPlatform::zoom));
    const QUuid id = rig.meeting()->id;
    // This suppression is set before the end, and the check after the end shows that ending the
    // meeting cleared it.
    rig.coordinator.suppressEndDetectionForCurrentMeeting();
    bool cooldownBeforeCleared = false;
    // This runs when the cleared meeting is published, and it records whether the window's
    // cooldown was already in place at that moment.
    connect(&rig.coordinator, &ActiveMeetingCoordinator::currentMeetingChanged, this,
            [&] { cooldownBeforeCleared = !rig.meeting() && rig.ignored.shouldIgnoreWindow(kZoomDesktop); });
    // A transcript line gives the final sync something to send.
    rig.sessions.updateTranscript(rig.transcriptions.sessions.last(),
                                  {transcriptLine(QStringLiteral("bye"), rig.clock.now())});
    DiagnosticCapture diagnostics;
    rig.run(rig.coordinator.endMeeting(false));
    QVERIFY(!rig.meeting());
    QVERIFY(cooldownBeforeCleared);
    QCOMPARE(rig.transcriptions.stops, 1);
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 1); // the final sync
    QCOMPARE(rig.api.callsOf(Kind::process).size(), 1);
    QVERIFY(!rig.sessions.currentSession());
    QVERIFY(!rig.ignored.isEndDetectionSuppressed(id));
    // The first line is logged without a timestamp; the closing line carries one, followed by a
    // space.
    QCOMPARE(diagnostics.lines().first(), QStringLiteral("🔄 ActiveMeetingCoordinator: Ending meeting Triggered"));
    QCOMPARE(diagnostics.lines().last(), rig.stamp() + QStringLiteral(" ✅ ActiveMeetingCoordinator: Ended meeting"));

    // A meeting that never had a window leaves no cooldown.
    Rig manual;
    manual.run(manual.coordinator.startManualMeeting(QStringLiteral("Manual Meeting")));
    manual.run(manual.coordinator.endMeeting(false));
    QVERIFY(!manual.ignored.shouldIgnoreWindow(kZoomDesktop));
}

// The meeting ended when the end was asked for, not when its kept audio had gone out and its last
// sync went: the last sync says so.
void ActiveMeetingCoordinatorTest::theEndIsWhenItWasAskedFor()
{
    Rig rig;
    rig.run(rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting")));
    rig.sessions.updateTranscript(rig.transcriptions.sessions.last(),
                                  {transcriptLine(QStringLiteral("bye"), rig.clock.now())});
    // The end is asked for 5 seconds after the last line, so the end time differs from the
    // last-heard time.
    rig.clock.advance(5'000);
    const QDateTime pressed = rig.clock.now();
    const auto keptAudioGoingOut = std::make_shared<WaitGate>();
    // The gate holds every transcription stop until it is opened.
    rig.transcriptions.stopsHeld = keptAudioGoingOut;
    QCoro::Task<void> end = rig.coordinator.endMeeting(false);
    // The stop takes another 24.6 s. With t as the time of the line, the end is asked for at
    // t+5000 ms and the stop finishes at t+29600 ms, and the one update must carry t+5000 ms.
    rig.clock.advance(24'600);
    keptAudioGoingOut->open(true);
    rig.run(std::move(end));
    QCOMPARE(rig.api.updatesEndedAt, (QList<std::optional<QDateTime>>{pressed}));
}

void ActiveMeetingCoordinatorTest::endWithoutMeeting()
{
    Rig rig;
    DiagnosticCapture diagnostics;
    rig.run(rig.coordinator.endMeeting(false));
    // The warning carries the fake clock's stamp directly, with no space after it.
    QCOMPARE(diagnostics.lines(),
             (QStringList{QStringLiteral("🔄 ActiveMeetingCoordinator: Ending meeting Triggered"),
                          rig.stamp() + QStringLiteral("⚠️ ActiveMeetingCoordinator: Cannot end meeting - none exists")}));
    // No call of any kind reaches the API.
    QVERIFY(rig.api.calls.isEmpty());
    // Nothing else is called: no meeting, no transcription of one to stop.
    QCOMPARE(rig.transcriptions.stops, 0);
}

void ActiveMeetingCoordinatorTest::endWhileCreationPending()
{
    Rig rig;
    // Holding the create call leaves the start suspended at it, with the meeting already
    // published.
    rig.api.hold(Kind::create);
    auto start = rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting"));
    QVERIFY(rig.meeting());
    // The end clears the meeting at once, while the create call is still pending.
    auto end = rig.coordinator.endMeeting(false);
    QVERIFY(!rig.meeting());
    rig.api.release();
    rig.run(std::move(start));
    rig.run(std::move(end));

    // After the create call returns, nothing of the start survives: no assistant, no transcription
    // start, no active sync timer, no session and no stored live meeting id.
    QCOMPARE(rig.overlay.assistantShown, 0);
    QCOMPARE(rig.transcriptions.starts, 0);
    QVERIFY(!rig.timers.timer(0)->isActive());
    QVERIFY(!rig.sessions.currentSession());
    QVERIFY(!rig.settings.contains(QLatin1String(MeetingSessionManager::kLiveMeetingIdKey)));
    // A stop and a process call are still made for the meeting that was created late.
    QCOMPARE(rig.transcriptions.stops, 1);
    QCOMPARE(rig.api.callsOf(Kind::process).size(), 1);

    // The next meeting starts normally.
    rig.run(rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting")));
    QCOMPARE(rig.overlay.assistantShown, 1);
    QCOMPARE(rig.transcriptions.starts, 1);
    QVERIFY(rig.timers.timer(0)->isActive());
}

// More than 600 s without transcript ends the meeting as the end control does: its transcription
// stops (its last turns come meanwhile) and its last sync stores them, at the time it was last
// heard; the window is not held back, since the user did not end it. A meeting started afterwards
// runs as any other.
void ActiveMeetingCoordinatorTest::inactivityEndsTheMeeting()
{
    Rig rig;
    rig.run(rig.coordinator.startMeetingFromWindow(kZoomDesktop, MeetingPlatform::zoom));
    const std::shared_ptr<MeetingSession> session = rig.transcriptions.sessions.last();
    rig.sessions.updateTranscript(session, {transcriptLine(QStringLiteral("Talk soon."), rig.clock.now())});
    const QDateTime lastHeard = rig.clock.now();
    // A tick right after a transcript line does not end the meeting.
    rig.timers.timer(0)->fire();
    QCoreApplication::processEvents();
    // The last turn comes as the transcription stops.
    const auto lastTurn = std::make_shared<WaitGate>();
    rig.transcriptions.stopsHeld = lastTurn;
    // 601 s without transcript is past the 600 s limit, so the next tick ends the meeting.
    rig.clock.advance(601'000);
    rig.timers.timer(0)->fire();
    // QTRY waits until the ending reaches the held stop.
    QTRY_COMPARE(rig.transcriptions.stops, 1);
    // The meeting is already cleared while its ending still waits on the stop.
    QVERIFY(!rig.meeting());
    QVERIFY(rig.coordinator.isEnding());
    // These lines arrive during the held stop, as the last turn of the meeting.
    rig.sessions.updateTranscript(
        session,
        {transcriptLine(QStringLiteral("Talk soon."), lastHeard), transcriptLine(QStringLiteral("Bye."), lastHeard)});
    lastTurn->open(true);
    QTRY_VERIFY(!rig.coordinator.isEnding());

    const QList<FakeMeetingTrackingAPI::Call> updates = rig.api.callsOf(Kind::update);
    // Of the two updates, the last one carries both lines, so the final sync ran only after the
    // stop let "Bye." in.
    QCOMPARE(updates.size(), 2);
    QCOMPARE(updates.last().transcript.size(), 2);
    QCOMPARE(updates.last().transcript.last().text, QStringLiteral("Bye."));
    // The end time is the last time the meeting was heard, not 601 s later.
    QCOMPARE(rig.api.updatesEndedAt.last(), std::optional<QDateTime>(lastHeard));
    QCOMPARE(rig.api.callsOf(Kind::process).size(), 1);
    QVERIFY(!rig.sessions.currentSession());
    // The meeting ended by itself, so its window gets no cooldown.
    QVERIFY(!rig.ignored.shouldIgnoreWindow(kZoomDesktop));

    // Dropping the gate means the next meeting's stops are not held.
    rig.transcriptions.stopsHeld.reset();
    rig.run(rig.coordinator.startManualMeeting(QStringLiteral("Manual Meeting")));
    QVERIFY(rig.meeting());
    QCOMPARE(rig.transcriptions.starts, 2);
}

void ActiveMeetingCoordinatorTest::suppression()
{
    Rig rig;
    rig.coordinator.suppressEndDetectionForCurrentMeeting(); // nothing to suppress
    rig.run(rig.coordinator.startMeetingFromWindow(kZoomDesktop, MeetingPlatform::zoom));
    rig.coordinator.suppressEndDetectionForCurrentMeeting();
    // Once a meeting exists, its id is suppressed in the ignored-meetings helper.
    QVERIFY(rig.ignored.isEndDetectionSuppressed(rig.meeting()->id));
}

QTEST_GUILESS_MAIN(ActiveMeetingCoordinatorTest)
#include "tst_active_meeting_coordinator.moc"
