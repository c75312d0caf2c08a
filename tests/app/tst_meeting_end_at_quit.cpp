// Verbalo quits while the end of a meeting is still under way (the end control was pressed and the
// audio kept through an outage is still going out): the quit waits for that end within its bound,
// so the meeting's last transcript is sent and processed now, not left to the next start. The
// end's wait for its kept audio is shortened to half of that bound, leaving the rest for the last
// sync and the processing request.
#include "app/meeting_end_at_quit.h"
#include "detection/ignored_meetings_helper.h"
#include "session/active_meeting_coordinator.h"
#include "support/session_stack.h"
#include "support/task_runner.h"

#include <QTest>
#include <QTimer>

using Kind = FakeMeetingTrackingAPI::Kind;

namespace {

// The coordinator on the live-meeting stack, with chains that only count what they are asked, and
// a meeting started by hand.
struct MeetingUnderWay : SessionStack
{
    RecordingOverlay overlay;
    RecordingTranscriptions transcriptions;
    IgnoredMeetingsHelper ignored{clock};
    ActiveMeetingCoordinator coordinator{sessions, overlay, transcriptions, ignored, clock};
    const bool started = TestTasks::run(coordinator.startManualMeeting(QStringLiteral("Weekly"))).finished;
};

} // namespace

class MeetingEndAtQuitTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aQuitDuringAnEndWaitsForIt_data()
    {
        QTest::addColumn<bool>("endsInTime");
        QTest::newRow("the end finishes within the quit's bound") << true;
        QTest::newRow("the end outlasts the quit's bound") << false;
    }
    void aQuitDuringAnEndWaitsForIt()
    {
        QFETCH(bool, endsInTime);
        MeetingUnderWay stack;
        QVERIFY(stack.started);
        RecordingTranscriptions &transcriptions = stack.transcriptions;
        ActiveMeetingCoordinator &coordinator = stack.coordinator;
        stack.sessions.updateTranscript(transcriptions.sessions.last(),
                                        {transcriptLine(QStringLiteral("See you on Monday."), stack.clock.now())});
        const auto keptAudioGoingOut = std::make_shared<WaitGate>();
        transcriptions.stopsHeld = keptAudioGoingOut;

        QCoro::Task<void> end = coordinator.endMeeting(false);
        QVERIFY(!coordinator.currentMeeting());
        QVERIFY(coordinator.isEnding());
        if (endsInTime)
            QTimer::singleShot(0, keptAudioGoingOut.get(), [keptAudioGoingOut] { keptAudioGoingOut->open(true); });
        const std::chrono::milliseconds limit(endsInTime ? 10'000 : 200);
        const bool ended = endMeetingBeforeExit(coordinator, limit);

        QCOMPARE(ended, endsInTime);
        QCOMPARE(transcriptions.stopsShortened, QList<std::chrono::milliseconds>{limit / 2});
        QCOMPARE(coordinator.isEnding(), !endsInTime);
        QCOMPARE(stack.api.callsOf(Kind::update).size(), endsInTime ? 1 : 0);
        QCOMPARE(stack.api.callsOf(Kind::process).size(), endsInTime ? 1 : 0);
        if (endsInTime)
            QCOMPARE(stack.api.callsOf(Kind::update).first().transcript.size(), 1);
        QCOMPARE(transcriptions.stops, 1); // the quit did not start a second end
        keptAudioGoingOut->open(true);
        QVERIFY(TestTasks::run(std::move(end)).finished);
    }

    // A meeting started while the one before still ends (its kept audio going out): the quit ends
    // the new one too, and waits for both within its bound.
    void aQuitEndsTheMeetingStartedWhileAnotherEnds()
    {
        MeetingUnderWay stack;
        QVERIFY(stack.started);
        RecordingTranscriptions &transcriptions = stack.transcriptions;
        ActiveMeetingCoordinator &coordinator = stack.coordinator;
        const auto keptAudioGoingOut = std::make_shared<WaitGate>();
        transcriptions.stopsHeld = keptAudioGoingOut;
        QCoro::Task<void> end = coordinator.endMeeting(false);
        stack.api.nextMeetingId = QStringLiteral("live-2");
        QVERIFY(TestTasks::run(coordinator.startManualMeeting(QStringLiteral("Follow-up"))).finished);
        QVERIFY(coordinator.currentMeeting());
        QVERIFY(coordinator.isEnding());

        QTimer::singleShot(0, keptAudioGoingOut.get(), [keptAudioGoingOut] { keptAudioGoingOut->open(true); });
        QVERIFY(endMeetingBeforeExit(coordinator, std::chrono::seconds(10)));
        QVERIFY(!coordinator.currentMeeting());
        QVERIFY(!coordinator.isEnding());
        QCOMPARE(transcriptions.stops, 2);
        QCOMPARE(transcriptions.keptAudioWaits.last(), std::chrono::milliseconds(5'000));
        QStringList processed;
        for (const FakeMeetingTrackingAPI::Call &call : stack.api.callsOf(Kind::process))
            processed.append(call.meetingId);
        processed.sort();
        QCOMPARE(processed, (QStringList{QStringLiteral("live-1"), QStringLiteral("live-2")}));
        QVERIFY(TestTasks::run(std::move(end)).finished);
    }
};

QTEST_MAIN(MeetingEndAtQuitTest)
#include "tst_meeting_end_at_quit.moc"
