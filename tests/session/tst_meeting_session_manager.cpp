// The live-meeting session against a fake backend: creation, the 30-second sync, the inactivity
// end, the end and the recovery after a crash, and the races between them.
#include "core/tasks.h"
#include "detection/calendar_event_monitor.h"
#include "platform/clock/clock.h"
#include "session/meeting_session_manager.h"
#include "session/transcript_journal.h"
#include "support/diagnostic_capture.h"
#include "support/fake_clock.h"
#include "support/fake_timer_source.h"
#include "support/session_stack.h"
#include "support/task_runner.h"
#include "transcription/audio_keep.h"
#include "transcription/live_transcription.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

using Kind = FakeMeetingTrackingAPI::Kind;

// Lets std::optional<APIError> travel through QTest data columns and QFETCH; the failure rows of
// the final-sync and processing-outcome tests need it.
Q_DECLARE_METATYPE(std::optional<APIError>)

namespace {
// The settings key under which the manager stores the live meeting's server identifier. Most tests
// judge whether a meeting is kept for the next start by whether this key is present.
constexpr auto kKey = MeetingSessionManager::kLiveMeetingIdKey;

// Drives the session manager through the members SessionStack provides (sessions, api, timers,
// clock, settings, calendar, keepRoot). Each test builds its own Rig, so no state carries over
// between tests.
struct Rig : SessionStack
{

    // The first timer the fake source handed out is the sync timer; startCreatesTheLiveMeeting
    // confirms it by its 30 s interval.
    FakeTimer &syncTimer() const { return *timers.timer(0); }
    // Yields an empty string when the key is absent, so tests that need absence check
    // settings.contains instead.
    QString storedId() const { return settings.value(QLatin1String(kKey)).toString(); }

    // No calendar event, a fixed UTC start 1,800,000,000 s after the epoch, platform other and the
    // title "Manual Meeting". The fixed start lets the journal's start be compared exactly.
    static LiveMeetingMetadata metadata()
    {
        return {std::nullopt, QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC), MeetingPlatform::other,
                QStringLiteral("Manual Meeting")};
    }
    // A session whose creation has finished; the current one from now on.
    void start() { QVERIFY(TestTasks::run(sessions.createLiveMeeting(sessions.openSession(metadata()))).finished); }
    // The session's transcription hands over a transcript with the new line.
    void say(const QString &text) { sessions.updateTranscript(sessions.currentSession(), transcriptWith(text)); }
    // The end of the current session.
    QCoro::Task<void> end() { return sessions.endSession(sessions.currentSession()); }
    // Ends the current session, firing the back-off's waits (1, 2, 4 ... s) as they come; before
    // each, `beforeWait` may change the backend's answers. True once the end has finished; the waits
    // fired in `waits`.
    bool endThroughBackOff(const std::function<void()> &beforeWait, QList<qint64> *waits = nullptr)
    {
        // Set by the launched coroutine once endSession has returned; the loop below polls it to
        // know when to stop firing waits.
        bool ended = false;
        // The end runs detached so the test can keep firing the back-off's timers while the end
        // sleeps. The coroutine lambda takes the manager and flag as parameters, not captures:
        // parameters are copied into the coroutine frame, while a lambda's captures would not
        // outlive the temporary lambda.
        Tasks::launch(QStringLiteral("End"), [](MeetingSessionManager *manager, bool *done) -> QCoro::Task<void> {
            co_await manager->endSession(manager->currentSession());
            *done = true;
        }(&sessions, &ended));
        // Waits double from 1 s (1, 2, 4, ... 512 s), ten at most. For example, a final sync that
        // is busy throughout makes five attempts: the first at once, then after the 1, 2, 4 and 8
        // s waits.
        for (std::chrono::milliseconds wait{1000}; !ended && wait <= std::chrono::seconds(512); wait *= 2) {
            // Lets the end run up to its next wait, or to its finish, before the backend's answers
            // are changed.
            QCoreApplication::processEvents();
            beforeWait();
            // Checked here so a finished end fires no further timers and records no wait it never
            // made.
            if (ended)
                break;
            if (waits)
                waits->append(wait.count());
            // Firing the active timers of this duration is what ends the back-off's sleep; the
            // next processEvents runs the attempt it was waiting for.
            timers.fireActive(wait);
            QCoreApplication::processEvents();
        }
        // False only if the end was still pending after the 512 s wait, which fails the caller's
        // QVERIFY.
        return ended;
    }
    // The journal of the session.
    TranscriptJournal journalOf(const std::shared_ptr<MeetingSession> &session) const
    {
        // The journal lives in the directory AudioKeep derives from the keep root and the
        // session's local id. It therefore exists before the backend has assigned a server id, and
        // outlives the session object.
        return TranscriptJournal(AudioKeep(keepRoot, session->localId).directory());
    }
    // Each call appends one line, stamped with the fake clock's current time, and returns every
    // line so far. updateTranscript is handed the whole transcript, not a delta: say("one") then
    // say("two") passes [one, two].
    QList<TranscriptSegment> transcriptWith(const QString &text)
    {
        // Stamped now, so a line said just before an end carries the same instant as endedAt while
        // the clock is not advanced.
        m_lines.append(transcriptLine(text, clock.now()));
        return m_lines;
    }
    // One tick of the sync timer, run until its work has settled.
    void tick()
    {
        // The sync the timer starts is asynchronous; processEvents lets its reply and any
        // follow-up (diagnostics, inactivity signal) land before the test checks.
        syncTimer().fire();
        QCoreApplication::processEvents();
    }
    // Texts of the transcript carried by the update call with this zero-based index; at() asserts
    // if that call was never made.
    QStringList updatedTexts(int call) const
    {
        QStringList texts;
        for (const TranscriptSegment &segment : api.callsOf(Kind::update).at(call).transcript)
            texts.append(segment.text);
        return texts;
    }

private:
    // Every line said through this rig, in order; it is only ever appended to.
    QList<TranscriptSegment> m_lines;
};

// The title is "Event " followed by the id; windowStartMetadata expects "Event B" from this.
CalendarEvent calendarEvent(const QString &id, MeetingPlatform platform, std::optional<QDateTime> start)
{
    CalendarEvent event;
    event.eventId = id;
    event.eventTitle = QStringLiteral("Event ") + id;
    event.meetingApp = platform;
    event.startTimestampUtc = std::move(start);
    return event;
}
} // namespace

// QtTest runs each private slot as a test, in declared order. Every slot builds its own Rig, so no
// test relies on an earlier one.
class MeetingSessionManagerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startCreatesTheLiveMeeting();
    void aFailedCreationIsTriedAgainUntilItSucceeds();
    // Each *_data slot supplies the rows for the slot of the same name below it; QtTest runs that
    // slot once per row and QFETCH reads the row's columns.
    void anEndCreatesAMeetingNotCreatedYet_data();
    void anEndCreatesAMeetingNotCreatedYet();
    void calendarMatch_data();
    void calendarMatch();
    void windowStartMetadata();
    void ticksSendOnlyWhatIsNew();
    void failedUpdateIsSentAgainAndSkipsInactivity();
    void inactivityIsSaidOncePerTick();
    void inactivityEndWaitsForKeptAudio_data();
    void inactivityEndWaitsForKeptAudio();
    void updateDuringInFlightSyncIsNotLost();
    void endDuringSyncSendsTheNewestTranscript();
    void endWhileCreationPendingStartsNothing();
    void endingAnOldSessionLeavesTheNewOne();
    void manualEndAfterSilenceProcessesOnce();
    void finalSyncIsTriedAgainAfterAPassingFailure_data();
    void finalSyncIsTriedAgainAfterAPassingFailure();
    void finalSyncTellsTheEndEvenWithNothingNew();
    void processingOutcomeDecidesTheStoredId_data();
    void processingOutcomeDecidesTheStoredId();
    void recovery();
    void keptMeetingIsProcessedBeforeItIsReplaced();
};

void MeetingSessionManagerTest::startCreatesTheLiveMeeting()
{
    Rig rig;
    // Records diagnostic lines from its construction on. Other tests build it after their setup so
    // that their exact-list comparisons see only the lines they cause.
    DiagnosticCapture diagnostics;
    // Exactly one currentSessionChanged across opening the session and creating it on the backend.
    QSignalSpy published(&rig.sessions, &MeetingSessionManager::currentSessionChanged);
    rig.start();
    const std::shared_ptr<MeetingSession> session = rig.sessions.currentSession();
    QVERIFY(session);
    QCOMPARE(published.size(), 1);
    QCOMPARE(rig.api.createdWith.size(), 1);
    QCOMPARE(rig.api.createdWith.at(0).meetingTitleOrId, std::optional<QString>(QStringLiteral("Manual Meeting")));
    QCOMPARE(session->serverMeetingId, std::optional<QString>(QStringLiteral("live-1")));
    // The fake clock only moves when advanced, so the sync time and the transcript time both equal
    // now right after creation.
    QCOMPARE(session->lastSyncTime, std::optional<QDateTime>(rig.clock.now()));
    QVERIFY(!session->needsSync);
    QCOMPARE(session->lastTranscriptUpdateTime, std::optional<QDateTime>(rig.clock.now()));
    QVERIFY(session->dynamicData.transcript.isEmpty());
    QCOMPARE(rig.storedId(), QStringLiteral("live-1"));
    QVERIFY(rig.syncTimer().isActive());
    // The sync timer's period is 30 s.
    QCOMPARE(rig.syncTimer().interval(), std::chrono::milliseconds(30'000));
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("✅ Meeting created on server: live-1")});

    // Nothing new: the first tick sends nothing.
    rig.tick();
    // The transcript is empty and needsSync is false, so the tick sends no update.
    QVERIFY(rig.api.callsOf(Kind::update).isEmpty());
}

// The meeting is on disk from its first moment: its journal says what it is before the backend
// knows it, and holds what is said. A creation that fails in a way that may pass is tried again
// after 1, 2, 4 ... s (up to 30 s) while the meeting runs; once it succeeds, the identifier is
// stored and written to the journal, and what was said meanwhile goes at once. A refusal that
// cannot pass is not tried again.
void MeetingSessionManagerTest::aFailedCreationIsTriedAgainUntilItSucceeds()
{
    Rig rig;
    DiagnosticCapture diagnostics;
    // A 503 is a server error, which the creation treats as one that may pass and retries.
    rig.api.failWith(Kind::create, APIError::serverError(503, QStringLiteral("restarting")));
    rig.start();
    const std::shared_ptr<MeetingSession> session = rig.sessions.currentSession();
    QVERIFY(!session->serverMeetingId);
    // With no server id yet, nothing is stored for recovery.
    QVERIFY(!rig.settings.contains(QLatin1String(kKey)));
    QVERIFY(diagnostics.lines().at(0).startsWith(QStringLiteral("⚠️ Failed to create meeting on server: ")));
    TranscriptJournal::Contents journal = rig.journalOf(session).read();
    QVERIFY(journal.meeting);
    QCOMPARE(journal.meeting->meetingTitleOrId, std::optional<QString>(QStringLiteral("Manual Meeting")));
    QCOMPARE(journal.meeting->startedDateTimeUtc, Rig::metadata().startedDateTimeUtc);
    // The journal holds the meeting's description but no server id until a creation succeeds.
    QVERIFY(!journal.meetingId);

    rig.say(QStringLiteral("hello"));
    rig.tick();
    // A tick without a server id skips the sync and says so, but the line is still journaled.
    QVERIFY(diagnostics.contains(QStringLiteral("⚠️ No server meeting ID, skipping sync")));
    QCOMPARE(rig.journalOf(session).read().lines.size(), 1);
    // The back-off doubles from 1 s and is capped at 30 s: 1, 2, 4, 8, 16, then 30 (not 32) and 30
    // again. Seven waits in all.
    const QList<int> waits{1, 2, 4, 8, 16, 30, 30}; // seconds
    for (int wait : waits) {
        // Each wait is announced before it is fired, so the line for a wait must already be there.
        QVERIFY(
            diagnostics.contains(QStringLiteral("🔄 Creating the meeting on the server again in %1 s...").arg(wait)));
        rig.timers.fireActive(std::chrono::seconds(wait));
        QCoreApplication::processEvents();
    }
    // One failed creation at the start plus one per fired wait: 1 + 7 = 8 creations, and no
    // update, since nothing can sync without an id.
    QCOMPARE(rig.api.callsOf(Kind::create).size(), 1 + waits.size());
    QVERIFY(rig.api.callsOf(Kind::update).isEmpty());

    // Clearing the failure lets the next attempt, after another 30 s wait, succeed.
    rig.api.failWith(Kind::create, std::nullopt);
    rig.timers.fireActive(std::chrono::seconds(30));
    QCoreApplication::processEvents();
    QCOMPARE(session->serverMeetingId, std::optional<QString>(QStringLiteral("live-1")));
    QCOMPARE(rig.storedId(), QStringLiteral("live-1"));
    QCOMPARE(rig.journalOf(session).read().meetingId, std::optional<QString>(QStringLiteral("live-1")));
    // The line said while creation was failing is sent as soon as the id arrives, without waiting
    // for a sync tick.
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 1); // at once, not at the next tick
    QCOMPARE(rig.updatedTexts(0), QStringList{QStringLiteral("hello")});
    QVERIFY(!session->needsSync);

    // The end: synced, processed, and its journal gone.
    QVERIFY(TestTasks::run(rig.end()).finished);
    // The end syncs and then asks once for processing; the journal is removed only after that.
    QCOMPARE(rig.api.callsOf(Kind::process).size(), 1);
    QVERIFY(!rig.journalOf(session).exists());

    // A refusal that asking again cannot mend is not asked again.
    Rig refused;
    // A 400 is a client error that asking again cannot mend; even after firing a 1 s wait, only
    // the first creation was made.
    refused.api.failWith(Kind::create, APIError::clientError(400, QStringLiteral("bad")));
    refused.start();
    refused.timers.fireActive(std::chrono::seconds(1));
    QCoreApplication::processEvents();
    QCOMPARE(refused.api.callsOf(Kind::create).size(), 1);
}

// A meeting ended before the backend created it: the end tries the creation again after 1, 2, 4
// and 8 s (once at a quit), then syncs its lines and end and has it processed; when it still
// cannot, nothing is sent and the journal holds the meeting, its lines and its end for the next
// start, with a line saying so.
void MeetingSessionManagerTest::anEndCreatesAMeetingNotCreatedYet_data()
{
    // Failures counts the creation attempts made during the end that fail before one succeeds;
    // tries is the expected number of attempts during the end, and created whether one succeeded.
    QTest::addColumn<int>("failures"); // of the creation at the end, before the backend takes it
    QTest::addColumn<bool>("atQuit");
    QTest::addColumn<int>("tries");
    QTest::addColumn<bool>("created");
    // Two failures, then the third attempt (after the 1 s and 2 s waits) succeeds.
    QTest::newRow("busy twice") << 2 << false << 3 << true;
    // Never accepted: the first attempt plus one after each of the 1, 2, 4 and 8 s waits, five in
    // all, then the end gives up.
    QTest::newRow("busy throughout") << 99 << false << 5 << false;
    // At a quit the end makes a single attempt.
    QTest::newRow("busy at a quit") << 99 << true << 1 << false;
}

void MeetingSessionManagerTest::anEndCreatesAMeetingNotCreatedYet()
{
    QFETCH(int, failures);
    QFETCH(bool, atQuit);
    QFETCH(int, tries);
    QFETCH(bool, created);
    Rig rig;
    const auto busy = APIError::serverError(503, QStringLiteral("busy"));
    rig.api.failWith(Kind::create, busy);
    rig.start();
    const std::shared_ptr<MeetingSession> session = rig.sessions.currentSession();
    rig.say(QStringLiteral("the last words"));
    // After this call, a later end makes just one attempt, as the at-quit rows check.
    if (atQuit)
        rig.sessions.sendLastSyncsOnce();
    // Captured before the end; the fake clock does not move during it, so the end time recorded in
    // the journal or in the update equals this.
    const QDateTime endedAt = rig.clock.now();
    // Creation calls made before the end (the failed one at start), subtracted so that only
    // attempts during the end are counted.
    const int before = int(rig.api.callsOf(Kind::create).size());
    DiagnosticCapture diagnostics;
    // Before each wait, the backend starts accepting once failures attempts have failed during the
    // end. In the "busy twice" row, the check after the first attempt sees 1 and fires the 1 s
    // wait. After the second it sees 2, clears the failure and fires the 2 s wait, and the third
    // attempt succeeds: three tries.
    QVERIFY(rig.endThroughBackOff([&] {
        if (rig.api.callsOf(Kind::create).size() - before >= failures)
            rig.api.failWith(Kind::create, std::nullopt);
    }));
    QCOMPARE(int(rig.api.callsOf(Kind::create).size()) - before, tries);
    QVERIFY(!rig.sessions.currentSession());
    // Only a meeting that reached the backend is synced and processed; otherwise nothing is sent
    // at all.
    QCOMPARE(rig.api.callsOf(Kind::update).size(), created ? 1 : 0);
    QCOMPARE(rig.api.callsOf(Kind::process).size(), created ? 1 : 0);
    QCOMPARE(diagnostics.lines().filter(QStringLiteral("could not be created on the server")).size(), created ? 0 : 1);
    // The journal is removed only when the meeting was created, synced and processed.
    QCOMPARE(rig.journalOf(session).exists(), !created);
    if (created) {
        QCOMPARE(rig.updatedTexts(0), QStringList{QStringLiteral("the last words")});
        // The final update tells the backend the moment the meeting ended.
        QCOMPARE(rig.api.updatesEndedAt.first(), std::optional(endedAt));
        return;
    }
    const TranscriptJournal::Contents kept = rig.journalOf(session).read();
    // What the next start needs: the meeting's description without a server id, its one line, and
    // its end time.
    QVERIFY(kept.meeting && !kept.meetingId);
    QCOMPARE(kept.lines.size(), 1);
    QCOMPARE(kept.ended, std::optional(endedAt));
    // No server id was ever obtained, so there is nothing to store for recovery.
    QVERIFY(!rig.settings.contains(QLatin1String(kKey)));
}

void MeetingSessionManagerTest::calendarMatch_data()
{
    // The platform column is an int; the test converts it back with MeetingPlatform(platform).
    QTest::addColumn<QList<CalendarEvent>>("events");
    QTest::addColumn<int>("platform");
    QTest::addColumn<QString>("expected");
    // A fresh FakeClock starts at the same instant as the rig's, so start times built here line up
    // with the rig's now in the test body.
    const QDateTime now = FakeClock().now();
    const auto at = [now](int seconds) { return std::optional<QDateTime>(now.addSecs(seconds)); };
    const auto zoom = MeetingPlatform::zoom;
    // The window runs from now to 300 s ahead. A began 120 s ago and is excluded; B and C both
    // qualify, and B wins as the first in list order, not as the nearest.
    QTest::newRow("first in list order within 5 minutes")
        << QList<CalendarEvent>{calendarEvent("A", zoom, at(-120)), calendarEvent("B", zoom, at(180)), calendarEvent("C", zoom, at(240))}
        << int(zoom) << "B";
    // Both ends of the window are inclusive (0 and 300 s match), while 301 s ahead or 1 s in the
    // past do not.
    QTest::newRow("exactly 300 seconds") << QList<CalendarEvent>{calendarEvent("A", zoom, at(300))} << int(zoom) << "A";
    QTest::newRow("301 seconds") << QList<CalendarEvent>{calendarEvent("A", zoom, at(301))} << int(zoom) << "";
    QTest::newRow("exactly now") << QList<CalendarEvent>{calendarEvent("A", zoom, at(0))} << int(zoom) << "A";
    QTest::newRow("started a second ago") << QList<CalendarEvent>{calendarEvent("A", zoom, at(-1))} << int(zoom) << "";
    // An event without a start time never matches.
    QTest::newRow("no start time") << QList<CalendarEvent>{calendarEvent("A", zoom, std::nullopt)} << int(zoom) << "";
    QTest::newRow("other platform")
        << QList<CalendarEvent>{calendarEvent("A", MeetingPlatform::microsoftTeams, at(60))} << int(zoom) << "";
    // Platform other matches any platform, whether it is on the event or is the one asked for.
    QTest::newRow("event on other")
        << QList<CalendarEvent>{calendarEvent("A", MeetingPlatform::other, at(120))} << int(MeetingPlatform::googleMeet) << "A";
    QTest::newRow("asked for other")
        << QList<CalendarEvent>{calendarEvent("A", MeetingPlatform::microsoftTeams, at(60))} << int(MeetingPlatform::other) << "A";
}

void MeetingSessionManagerTest::calendarMatch()
{
    QFETCH(QList<CalendarEvent>, events);
    QFETCH(int, platform);
    QFETCH(QString, expected);
    Rig rig;
    rig.calendar.setUpcomingEvents(events);
    // The 5 is the window in minutes, the 300 s bound of the rows above.
    const std::optional<CalendarEvent> match = rig.sessions.findMatchingCalendarEvent(MeetingPlatform(platform), 5);
    // No match compares as an empty string, which is what the non-matching rows expect.
    QCOMPARE(match ? match->eventId : QString(), expected);
}

void MeetingSessionManagerTest::windowStartMetadata()
{
    Rig rig;
    // An event 180 s ahead is inside the window, so the window's meeting takes the event's id and
    // title.
    rig.calendar.setUpcomingEvents({calendarEvent("B", MeetingPlatform::zoom, rig.clock.now().addSecs(180))});
    const LiveMeetingMetadata linked =
        rig.sessions.windowMeetingMetadata(MeetingPlatform::zoom, QStringLiteral("Zoom Meeting"));
    QCOMPARE(linked.calendarEventId, std::optional<QString>(QStringLiteral("B")));
    QCOMPARE(linked.meetingTitleOrId, std::optional<QString>(QStringLiteral("Event B")));
    QCOMPARE(linked.meetingApplication, MeetingPlatform::zoom);
    // The start time is the clock's now, not the event's scheduled start.
    QCOMPARE(linked.startedDateTimeUtc, rig.clock.now());

    rig.calendar.setUpcomingEvents({});
    const LiveMeetingMetadata unlinked =
        rig.sessions.windowMeetingMetadata(MeetingPlatform::zoom, QStringLiteral("Zoom Meeting"));
    QVERIFY(!unlinked.calendarEventId);
    // Without a matching event, the window title becomes the meeting's title.
    QCOMPARE(unlinked.meetingTitleOrId, std::optional<QString>(QStringLiteral("Zoom Meeting")));
}

void MeetingSessionManagerTest::ticksSendOnlyWhatIsNew()
{
    Rig rig;
    rig.start();
    DiagnosticCapture diagnostics;
    rig.say(QStringLiteral("one"));
    QVERIFY(rig.sessions.currentSession()->needsSync);
    // Moves the clock so the check below shows the sync time is stamped at the tick.
    rig.clock.advance(30'000);
    rig.tick();
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 1);
    QCOMPARE(rig.api.callsOf(Kind::update).at(0).meetingId, QStringLiteral("live-1"));
    QCOMPARE(rig.updatedTexts(0), QStringList{QStringLiteral("one")});
    QVERIFY(!rig.sessions.currentSession()->needsSync);
    QCOMPARE(rig.sessions.currentSession()->lastSyncTime, std::optional<QDateTime>(rig.clock.now()));
    // Exactly one line, because the capture began after the creation's own line.
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("✅ Meeting updated on server")});

    rig.tick();
    // A tick with nothing new sends nothing.
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 1);
    rig.say(QStringLiteral("two"));
    rig.tick();
    // The next update carries the whole transcript, the old line included, not only the new one.
    QCOMPARE(rig.updatedTexts(1), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
}

void MeetingSessionManagerTest::failedUpdateIsSentAgainAndSkipsInactivity()
{
    Rig rig;
    rig.start();
    int inactive = 0;
    connect(&rig.sessions, &MeetingSessionManager::sessionInactive, this, [&] { ++inactive; });
    rig.say(QStringLiteral("one"));
    rig.api.failWith(Kind::update, APIError::serverError(500, QStringLiteral("oops")));
    // 601 s past the last transcript, more than the 600 s inactivity limit.
    rig.clock.advance(601'000);
    DiagnosticCapture diagnostics;
    rig.tick();
    QVERIFY(diagnostics.lines().at(0).startsWith(QStringLiteral("⚠️ Failed to update meeting on server: ")));
    // A tick whose update fails skips the inactivity check, even when the silence is long enough.
    QCOMPARE(inactive, 0); // no inactivity check after a failed update
    // needsSync stays set, so the next tick sends the same transcript again.
    QVERIFY(rig.sessions.currentSession()->needsSync);

    rig.api.failWith(Kind::update, std::nullopt);
    rig.tick();
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 2);
    QCOMPARE(rig.updatedTexts(1), QStringList{QStringLiteral("one")});
    // Once the resend succeeds, the same tick finds the silence still over 600 s and signals
    // inactivity.
    QCOMPARE(inactive, 1); // sent, then found silent for more than 600 s
}

// More than 600 s without transcript: the tick that finds it says the session is inactive (the
// coordinator ends its meeting); the session itself is not ended, processed or cleared by it.
void MeetingSessionManagerTest::inactivityIsSaidOncePerTick()
{
    Rig rig;
    rig.start();
    std::shared_ptr<MeetingSession> session = rig.sessions.currentSession();
    QList<std::shared_ptr<MeetingSession>> inactive;
    connect(&rig.sessions, &MeetingSessionManager::sessionInactive, this,
            [&](const std::shared_ptr<MeetingSession> &which) { inactive.append(which); });
    // Exactly 600,000 ms: at the limit but not beyond it.
    rig.clock.advance(600'000);
    rig.tick();
    QVERIFY(inactive.isEmpty()); // exactly 600 s is not more than 600 s

    DiagnosticCapture diagnostics;
    // One more millisecond puts the silence at 600.001 s, beyond the limit.
    rig.clock.advance(1);
    rig.tick();
    QCOMPARE(diagnostics.lines(), QStringList{QStringLiteral("⚠️ Meeting inactive for 10 minutes. Ending...")});
    // The signal names the inactive session.
    QCOMPARE(inactive, QList<std::shared_ptr<MeetingSession>>{session});
    // The manager only signals; the session stays current, unprocessed and stored until someone
    // ends it.
    QCOMPARE(rig.sessions.currentSession(), session);
    QVERIFY(rig.api.callsOf(Kind::process).isEmpty());
    QCOMPARE(rig.storedId(), QStringLiteral("live-1"));

    // Its end syncs a last time and asks for its notes; the ticks stop.
    QVERIFY(TestTasks::run(rig.end()).finished);
    // Nothing was said, so the single update is the end's final sync.
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 1);
    QCOMPARE(rig.api.callsOf(Kind::process).size(), 1);
    // The end stops the ticks, so the inactivity signal cannot repeat.
    QVERIFY(!rig.syncTimer().isActive());
    QCOMPARE(inactive.size(), 1);
}

// While the transcription holds speech kept through an outage, the inactivity end waits for it:
// a transcript arriving meanwhile keeps the session; the hold released without one, or the bound
// an end waits for kept audio, has the session said inactive. Ticks meanwhile start no second wait.
enum class KeptAudioOutcome { released, transcript, bound };
// Registers the enum with Qt's type system so it can be a QTest data column.
Q_DECLARE_METATYPE(KeptAudioOutcome)

void MeetingSessionManagerTest::inactivityEndWaitsForKeptAudio_data()
{
    QTest::addColumn<KeptAudioOutcome>("outcome");
    QTest::newRow("released without transcript") << KeptAudioOutcome::released;
    QTest::newRow("its turns arrive") << KeptAudioOutcome::transcript;
    QTest::newRow("held beyond the bound") << KeptAudioOutcome::bound;
}

void MeetingSessionManagerTest::inactivityEndWaitsForKeptAudio()
{
    QFETCH(KeptAudioOutcome, outcome);
    Rig rig;
    rig.start();
    int inactive = 0;
    connect(&rig.sessions, &MeetingSessionManager::sessionInactive, this, [&] { ++inactive; });
    // The session is marked as holding speech kept through an outage.
    rig.sessions.holdKeptAudio(rig.sessions.currentSession(), true);
    rig.clock.advance(601'000);
    DiagnosticCapture diagnostics;
    // Two ticks past the limit: the first starts the wait for the kept speech, and the second
    // starts no second wait, so there is one "Waiting" line and no inactivity.
    rig.tick();
    rig.tick();
    QCOMPARE(inactive, 0);
    QCOMPARE(diagnostics.lines().filter(QStringLiteral("Waiting for the speech kept")).size(), 1);
    QVERIFY(diagnostics.lines().filter(QStringLiteral("Meeting inactive for")).isEmpty());

    switch (outcome) {
    case KeptAudioOutcome::released:
        // The hold ends with no transcript having arrived, so the silence stands.
        rig.sessions.holdKeptAudio(rig.sessions.currentSession(), false);
        break;
    case KeptAudioOutcome::transcript:
        // A fresh transcript before the release resets the silence, so the session is kept.
        rig.say(QStringLiteral("kept"));
        rig.sessions.holdKeptAudio(rig.sessions.currentSession(), false);
        break;
    case KeptAudioOutcome::bound:
        // The clock is advanced by the bound in milliseconds, to match the fired timer; firing the
        // active timers of that duration ends the wait as if the bound had run out.
        rig.clock.advance(std::chrono::milliseconds(LiveTranscription::kKeptAudioWait).count());
        rig.timers.fireActive(LiveTranscription::kKeptAudioWait);
        break;
    }
    // Lets the wait finish whichever way the case above resolved it.
    QCoreApplication::processEvents();
    if (outcome == KeptAudioOutcome::transcript) {
        QCOMPARE(inactive, 0);
        rig.tick();
        // The kept line is synced as normal at the next tick.
        QCOMPARE(rig.updatedTexts(0), QStringList{QStringLiteral("kept")});
        QCOMPARE(inactive, 0);
        return;
    }
    QCOMPARE(inactive, 1);
    // Nothing was said in these cases, so no update was ever sent.
    QVERIFY(rig.api.callsOf(Kind::update).isEmpty());
    QCOMPARE(diagnostics.lines().filter(QStringLiteral("Meeting inactive for")).size(), 1);
}

void MeetingSessionManagerTest::updateDuringInFlightSyncIsNotLost()
{
    Rig rig;
    rig.start();
    rig.say(QStringLiteral("one"));
    // Holds update requests unanswered until release(), so a sync stays in flight.
    rig.api.hold(Kind::update);
    rig.tick();
    QCOMPARE(rig.api.inFlight(), 1);
    rig.say(QStringLiteral("two"));
    // A tick while a sync is in flight starts no second request.
    rig.tick(); // skipped: a sync is in flight
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 1);

    rig.api.release();
    QCoreApplication::processEvents();
    // "two" arrived after the in-flight request was built, so the session still needs a sync.
    QVERIFY(rig.sessions.currentSession()->needsSync); // "two" has not reached the backend yet
    rig.tick();
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 2);
    QCOMPARE(rig.updatedTexts(1), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    QVERIFY(!rig.sessions.currentSession()->needsSync);
}

void MeetingSessionManagerTest::endDuringSyncSendsTheNewestTranscript()
{
    Rig rig;
    rig.start();
    rig.say(QStringLiteral("one"));
    rig.api.hold(Kind::update);
    rig.tick();
    rig.say(QStringLiteral("two"));
    // Started but not yet awaited; the end runs until it waits for the sync in flight.
    auto end = rig.end();
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 1); // the final sync waits for the one in flight
    // The end stops the sync timer at once, before its own final sync.
    QVERIFY(!rig.syncTimer().isActive());

    rig.api.release();
    QVERIFY(TestTasks::run(std::move(end)).finished);
    // Creation, the held update, the final update and the processing request, in that order.
    QCOMPARE(rig.api.calls.size(), 4);
    QCOMPARE(rig.api.calls.at(2).kind, Kind::update);
    QCOMPARE(rig.updatedTexts(1), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    QCOMPARE(rig.api.calls.at(3).kind, Kind::process);
    QVERIFY(!rig.sessions.currentSession());
    // Processing was accepted, so no id is kept for recovery.
    QVERIFY(!rig.settings.contains(QLatin1String(kKey)));
}

void MeetingSessionManagerTest::endWhileCreationPendingStartsNothing()
{
    Rig rig;
    // Holds the creation so the end arrives while it is still pending.
    rig.api.hold(Kind::create);
    const std::shared_ptr<MeetingSession> session = rig.sessions.openSession(Rig::metadata());
    auto start = rig.sessions.createLiveMeeting(session);
    // The session is current as soon as it is opened, before its creation has finished.
    QCOMPARE(rig.sessions.currentSession(), session);
    auto end = rig.sessions.endSession(session);
    // Releasing lets the creation finish after the end was asked for; the sync timer must still
    // never start.
    rig.api.release();
    QVERIFY(TestTasks::run(std::move(start)).finished);
    QVERIFY(TestTasks::run(std::move(end)).finished);

    // Neither active nor ever started: an end that arrives during creation leaves no ticking
    // session behind.
    QVERIFY(!rig.syncTimer().isActive());
    QCOMPARE(rig.syncTimer().starts(), 0);
    QVERIFY(!rig.sessions.currentSession());
    // The meeting exists on the backend by now, so it is processed rather than left live.
    QCOMPARE(rig.api.callsOf(Kind::process).size(), 1);
    // Processing succeeded, so the stored id is removed.
    QVERIFY(!rig.settings.contains(QLatin1String(kKey)));
}

void MeetingSessionManagerTest::endingAnOldSessionLeavesTheNewOne()
{
    Rig rig;
    rig.start();
    const std::shared_ptr<MeetingSession> first = rig.sessions.currentSession();
    // Holds processing so the first session's end pauses mid-way while a second session starts.
    rig.api.hold(Kind::process);
    auto end = rig.sessions.endSession(first);
    QCOMPARE(rig.api.inFlight(), 1);

    rig.api.nextMeetingId = QStringLiteral("live-2");
    rig.start();
    rig.api.release();
    // Finishing the old end must not clear the new session, its stored id or its timer.
    QVERIFY(TestTasks::run(std::move(end)).finished);

    const std::shared_ptr<MeetingSession> second = rig.sessions.currentSession();
    QVERIFY(second);
    QVERIFY(second != first);
    QCOMPARE(second->serverMeetingId, std::optional<QString>(QStringLiteral("live-2")));
    QCOMPARE(rig.storedId(), QStringLiteral("live-2"));
    QVERIFY(rig.syncTimer().isActive());
}

void MeetingSessionManagerTest::manualEndAfterSilenceProcessesOnce()
{
    Rig rig;
    rig.start();
    rig.say(QStringLiteral("one"));
    // 700 s of silence with no tick fired, so no inactivity signal precedes the manual end.
    rig.clock.advance(700'000);
    QVERIFY(TestTasks::run(rig.end()).finished);
    // One final sync and one processing request: the long silence does not add a second end.
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 1);
    QCOMPARE(rig.api.callsOf(Kind::process).size(), 1);
    QVERIFY(!rig.sessions.currentSession());
}

// The last sync of a manual end meets a busy backend (503): it is sent again after 1, 2, 4 and
// 8 seconds; a failure that asking again cannot mend is not, nor any at a quit. Processing is asked
// for afterwards either way, with a line when the transcript could not be sent. The meeting's
// journal then holds its lines and its end for the next start; one stored goes.
void MeetingSessionManagerTest::finalSyncIsTriedAgainAfterAPassingFailure_data()
{
    // Failure is the error the final sync meets; failures is how many updates fail before one
    // succeeds; updates is the expected total; gaveUp is whether the end stopped trying.
    QTest::addColumn<std::optional<APIError>>("failure");
    QTest::addColumn<int>("failures"); // before the backend takes it
    QTest::addColumn<int>("updates");
    QTest::addColumn<bool>("gaveUp");
    QTest::addColumn<bool>("atQuit");
    const std::optional<APIError> busy = APIError::serverError(503, QStringLiteral("busy"));
    // Three updates: two busy, then one taken after the 1 s and 2 s waits.
    QTest::newRow("busy twice") << busy << 2 << 3 << false << false;
    // The fifth update, after the 1, 2, 4 and 8 s waits, is taken.
    QTest::newRow("busy four times") << busy << 4 << 5 << false << false;
    // The same five attempts, then the end gives up.
    QTest::newRow("busy throughout") << busy << 99 << 5 << true << false;
    // A 400 cannot pass, so one attempt only.
    QTest::newRow("refused") << std::optional<APIError>(APIError::clientError(400, QStringLiteral("bad"))) << 99 << 1
                             << true << false;
    // At a quit a single attempt is made, whatever the error.
    QTest::newRow("busy at a quit") << busy << 99 << 1 << true << true;
    // Zero failures: the single attempt at a quit is taken.
    QTest::newRow("taken at a quit") << busy << 0 << 1 << false << true;
}

void MeetingSessionManagerTest::finalSyncIsTriedAgainAfterAPassingFailure()
{
    QFETCH(std::optional<APIError>, failure);
    QFETCH(int, failures);
    QFETCH(int, updates);
    QFETCH(bool, gaveUp);
    QFETCH(bool, atQuit);
    Rig rig;
    rig.start();
    rig.say(QStringLiteral("the last words"));
    // With zero failures no error is installed at all.
    rig.api.failWith(Kind::update, failures > 0 ? failure : std::nullopt);
    if (atQuit)
        rig.sessions.sendLastSyncsOnce();
    const QDateTime endedAt = rig.clock.now();
    const std::shared_ptr<MeetingSession> session = rig.sessions.currentSession();
    DiagnosticCapture diagnostics;
    // Switches to success once failures updates have been made (no tick ran, so every update
    // belongs to the end). In the "busy four times" row, the check after the fourth failure clears
    // it and the 8 s wait leads to the fifth, successful update.
    QVERIFY(rig.endThroughBackOff([&] {
        if (rig.api.callsOf(Kind::update).size() >= failures)
            rig.api.failWith(Kind::update, std::nullopt);
    }));
    QCOMPARE(rig.api.callsOf(Kind::update).size(), updates);
    // Every attempt, the last included, carries the same line.
    QCOMPARE(rig.updatedTexts(updates - 1), QStringList{QStringLiteral("the last words")});
    // Processing is asked for once, even after the sync gave up.
    QCOMPARE(rig.api.callsOf(Kind::process).size(), 1);
    QCOMPARE(diagnostics.lines().filter(QStringLiteral("last transcript could not be sent")).size(), gaveUp ? 1 : 0);
    const TranscriptJournal journal = rig.journalOf(session);
    // The journal stays only when the transcript never reached the backend.
    QCOMPARE(journal.exists(), gaveUp);
    if (gaveUp) {
        const TranscriptJournal::Contents kept = journal.read();
        QCOMPARE(kept.lines.size(), 1);
        QCOMPARE(kept.lines.first().text, QStringLiteral("the last words"));
        QCOMPARE(kept.lines.first().speaker, QStringLiteral("Others"));
        // The fake clock never moved, so the line's timestamp and the recorded end are the same
        // instant.
        QCOMPARE(kept.lines.first().timestamp, endedAt);
        QCOMPARE(kept.ended, std::optional(endedAt));
    }
}

// Ended with nothing new since the last tick: the last sync still goes, so the backend records
// the meeting's end at the end, not at the last words.
void MeetingSessionManagerTest::finalSyncTellsTheEndEvenWithNothingNew()
{
    Rig rig;
    rig.start();
    rig.say(QStringLiteral("one"));
    // This tick sends "one", leaving nothing new for the end.
    rig.tick();
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 1);
    rig.clock.advance(120'000);
    QVERIFY(TestTasks::run(rig.end()).finished);
    // The end still sends a final update, carrying the same single line.
    QCOMPARE(rig.api.callsOf(Kind::update).size(), 2);
    QCOMPARE(rig.updatedTexts(1), QStringList{QStringLiteral("one")});
}

void MeetingSessionManagerTest::processingOutcomeDecidesTheStoredId_data()
{
    // keptForNextStart is whether a failed processing request leaves the stored id for the next
    // start.
    QTest::addColumn<std::optional<APIError>>("failure");
    QTest::addColumn<bool>("keptForNextStart");
    const auto network = std::make_shared<NetworkFailure>(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused"));
    // Success and refusals that asking again cannot mend (403, 404, 400, 409, 410, validation, an
    // undecodable reply) drop the stored id.
    QTest::newRow("accepted") << std::optional<APIError>() << false;
    QTest::newRow("forbidden") << std::optional<APIError>(APIError::forbidden()) << false;
    QTest::newRow("not found") << std::optional<APIError>(APIError::clientError(404, QStringLiteral("gone"))) << false;
    const auto timeout = std::make_shared<NetworkFailure>(QNetworkReply::OperationCanceledError, QStringLiteral("timed out"));
    const auto undecodable = std::make_shared<UnderlyingError>(QStringLiteral("not JSON"));
    QTest::newRow("bad request") << std::optional<APIError>(APIError::clientError(400, QStringLiteral("bad"))) << false;
    QTest::newRow("conflict") << std::optional<APIError>(APIError::clientError(409, QStringLiteral("ended"))) << false;
    QTest::newRow("gone") << std::optional<APIError>(APIError::clientError(410, QStringLiteral("gone"))) << false;
    QTest::newRow("unprocessable") << std::optional<APIError>(APIError::validationError(QStringLiteral("invalid"))) << false;
    QTest::newRow("undecodable reply") << std::optional<APIError>(APIError::decodingError(undecodable)) << false;
    // Network failures, time-outs, 401, 408, 429 and server errors keep the id, so processing is
    // asked for again later.
    QTest::newRow("network") << std::optional<APIError>(APIError::networkError(network)) << true;
    QTest::newRow("time-out") << std::optional<APIError>(APIError::networkError(timeout)) << true;
    QTest::newRow("unauthorized") << std::optional<APIError>(APIError::unauthorized()) << true;
    QTest::newRow("request time-out") << std::optional<APIError>(APIError::clientError(408, QStringLiteral("slow"))) << true;
    QTest::newRow("too many requests") << std::optional<APIError>(APIError::clientError(429, QStringLiteral("later"))) << true;
    QTest::newRow("server error") << std::optional<APIError>(APIError::serverError(502, QStringLiteral("bad"))) << true;
}

void MeetingSessionManagerTest::processingOutcomeDecidesTheStoredId()
{
    QFETCH(std::optional<APIError>, failure);
    QFETCH(bool, keptForNextStart);
    {
        // At the end of a meeting.
        Rig rig;
        rig.start();
        rig.api.failWith(Kind::process, failure);
        DiagnosticCapture diagnostics;
        QVERIFY(TestTasks::run(rig.end()).finished);
        QVERIFY(!rig.sessions.currentSession());
        QCOMPARE(rig.settings.contains(QLatin1String(kKey)), keptForNextStart);
        // The last diagnostic is the processing failure line exactly when a failure was installed.
        QCOMPARE(diagnostics.lines().last().startsWith(QStringLiteral("⚠️ Failed to start meeting processing: ")),
                 bool(failure));
    }
    {
        // At start-up.
        Rig rig;
        // An id left by an earlier run, as after a crash.
        rig.settings.setValue(QLatin1String(kKey), QStringLiteral("left-1"));
        rig.api.failWith(Kind::process, failure);
        // Recovery asks once for processing of the left-over id and keeps or drops the key by the
        // same rule as at an end.
        QVERIFY(TestTasks::run(rig.sessions.recoverUnfinishedMeeting()).finished);
        QCOMPARE(rig.api.callsOf(Kind::process).size(), 1);
        QCOMPARE(rig.settings.contains(QLatin1String(kKey)), keptForNextStart);
    }
}

void MeetingSessionManagerTest::recovery()
{
    Rig rig;
    DiagnosticCapture diagnostics;
    // With nothing stored, recovery makes no calls and writes nothing.
    QVERIFY(TestTasks::run(rig.sessions.recoverUnfinishedMeeting()).finished);
    QVERIFY(rig.api.calls.isEmpty());
    QVERIFY(diagnostics.lines().isEmpty());

    // An id containing a slash and dots.
    rig.settings.setValue(QLatin1String(kKey), QStringLiteral("left/../1"));
    QVERIFY(TestTasks::run(rig.sessions.recoverUnfinishedMeeting()).finished);
    QCOMPARE(diagnostics.lines(), (QStringList{QStringLiteral("⚠️ Found unfinished meeting: left/../1. Ending and processing..."),
                                               QStringLiteral("✅ Meeting processing started: processing")}));
    // The id reaches the processing call exactly as stored.
    QCOMPARE(rig.api.callsOf(Kind::process).at(0).meetingId, QStringLiteral("left/../1"));
    QVERIFY(!rig.settings.contains(QLatin1String(kKey)));
    // Recovery processes the old meeting without opening a session.
    QVERIFY(!rig.sessions.currentSession());
}

// A meeting kept after a passing failure is processed when the next meeting of the same run goes
// live, before the new identifier takes its place.
void MeetingSessionManagerTest::keptMeetingIsProcessedBeforeItIsReplaced()
{
    Rig rig;
    rig.start();
    const auto network = std::make_shared<NetworkFailure>(QNetworkReply::ConnectionRefusedError, QStringLiteral("refused"));
    // A network failure keeps live-1 stored after the end.
    rig.api.failWith(Kind::process, APIError::networkError(network));
    QVERIFY(TestTasks::run(rig.end()).finished);
    QCOMPARE(rig.storedId(), QStringLiteral("live-1"));

    rig.api.failWith(Kind::process, std::nullopt);
    rig.api.nextMeetingId = QStringLiteral("live-2");
    DiagnosticCapture diagnostics;
    rig.start();
    // Going live again first processes the kept live-1, its second processing request.
    QCOMPARE(rig.api.callsOf(Kind::process).size(), 2);
    QCOMPARE(rig.api.callsOf(Kind::process).at(1).meetingId, QStringLiteral("live-1"));
    QCOMPARE(rig.storedId(), QStringLiteral("live-2"));
    // The lines show the order: the kept meeting is found and processed before the new one is
    // created.
    QCOMPARE(diagnostics.lines(), (QStringList{QStringLiteral("⚠️ Found unfinished meeting: live-1. Ending and processing..."),
                                               QStringLiteral("✅ Meeting processing started: processing"),
                                               QStringLiteral("✅ Meeting created on server: live-2")}));
}

// Builds a QCoreApplication-based main for the test class; the .moc include supplies the Q_OBJECT
// code for a class declared in this .cpp.
QTEST_GUILESS_MAIN(MeetingSessionManagerTest)
#include "tst_meeting_session_manager.moc"
