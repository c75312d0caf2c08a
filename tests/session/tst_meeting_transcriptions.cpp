// The meeting's transcription chains on their own, from a factory of scripted chains: one running
// chain, a replaced or ended chain kept until its stop has finished, the stops' bound, the speech
// kept when the app goes, and each chain's lines in its own meeting, with the real coordinator and
// session manager on a fake backend and an overlay that shows nothing.
#include "app/speech_kept_at_session_end.h"
#include "detection/ignored_meetings_helper.h"
#include "session/active_meeting_coordinator.h"
#include "session/live_transcript_sink.h"
#include "session/meeting_transcriptions.h"
#include "support/fake_live_transcription.h"
#include "support/session_stack.h"
#include "support/task_runner.h"

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct Rig
{
    // Every chain the factory made, in order, while it lives.
    QList<QPointer<FakeLiveTranscription>> made;
    bool holdNextStart = false;
    bool holdNextStop = false;
    MeetingTranscriptions transcriptions{[this](std::shared_ptr<MeetingSession>) -> std::unique_ptr<LiveTranscription> {
        auto transcription = std::make_unique<FakeLiveTranscription>();
        transcription->holdStart = holdNextStart;
        transcription->holdStop = holdNextStop;
        made.append(transcription.get());
        return transcription;
    }};

    QList<LiveTranscription *> chains(std::initializer_list<int> indexes) const
    {
        QList<LiveTranscription *> chains;
        for (int index : indexes)
            chains.append(made.at(index).data());
        return chains;
    }
};

} // namespace

class MeetingTranscriptionsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // One chain runs at a time: a second start leaves it alone.
    void aStartBuildsAndStartsOneChain()
    {
        Rig rig;
        QVERIFY(!rig.transcriptions.running());
        QVERIFY(rig.transcriptions.holdingSpeech().isEmpty());
        QSignalSpy changed(&rig.transcriptions, &MeetingTranscriptions::runningChanged);
        rig.transcriptions.startIfNone(nullptr);
        rig.transcriptions.startIfNone(nullptr);
        QCOMPARE(rig.made.size(), 1);
        QCOMPARE(rig.made.at(0)->starts, 1);
        QCOMPARE(rig.transcriptions.running(), rig.made.at(0).data());
        QCOMPARE(rig.transcriptions.holdingSpeech(), rig.chains({0}));
        QCOMPARE(changed.size(), 1);
    }

    // A chain replaced while it still stops (its kept audio going out) holds speech until its stop
    // has finished: it is listed beside the new one, and its speech goes to the keep when the
    // display goes, until then.
    void aReplacedChainHoldsSpeechUntilItsStopEnds()
    {
        Rig rig;
        rig.holdNextStop = true;
        rig.transcriptions.startIfNone(nullptr);
        rig.holdNextStop = false;
        QPointer<FakeLiveTranscription> old = rig.made.at(0);
        QSignalSpy stopped(&rig.transcriptions, &MeetingTranscriptions::stopped);
        rig.transcriptions.replace();
        QCOMPARE(rig.made.size(), 2);
        QCOMPARE(rig.transcriptions.running(), rig.made.at(1).data());
        QCOMPARE(old->stops, 1);
        QCOMPARE(old->lastKeptAudioWait, std::chrono::milliseconds(LiveTranscription::kKeptAudioWait));
        QCoreApplication::processEvents();
        QVERIFY(old);
        QCOMPARE(rig.transcriptions.holdingSpeech(), rig.chains({0, 1}));
        {
            const SpeechKeptAtSessionEnd keptAtSessionEnd(rig.transcriptions);
            SpeechKeptAtSessionEnd::keepAtExit();
        }
        QCOMPARE(old->keptOnDisk, QList<bool>{true});
        QCOMPARE(rig.made.at(1)->keptOnDisk, QList<bool>{true});

        old->releaseStop();
        QTRY_COMPARE(stopped.size(), 1);
        QTRY_VERIFY(!old);
        QCOMPARE(rig.transcriptions.holdingSpeech(), rig.chains({1}));
    }

    // The meeting's end takes the running chain: it holds speech until its stop has finished, the
    // stop waits for a start still under way, and a quit's bound reaches it while it stops.
    void anEndedChainStopsAfterItsStartAndTakesTheQuitsBound()
    {
        Rig rig;
        rig.holdNextStart = true;
        rig.holdNextStop = true;
        rig.transcriptions.startIfNone(nullptr);
        QPointer<FakeLiveTranscription> chain = rig.made.at(0);
        QSignalSpy leaving(&rig.transcriptions, &MeetingTranscriptions::stopping);
        QSignalSpy startFinished(&rig.transcriptions, &MeetingTranscriptions::startFinished);
        QCoro::Task<void> ending = rig.transcriptions.stopRunning(std::chrono::seconds(90));
        QVERIFY(!rig.transcriptions.running());
        QCOMPARE(leaving.size(), 1);
        QCOMPARE(leaving.at(0).at(0).value<LiveTranscription *>(), chain.data());
        QCOMPARE(rig.transcriptions.holdingSpeech(), rig.chains({0}));
        QCOMPARE(chain->stops, 0); // its start is still under way

        chain->releaseStart();
        QTRY_COMPARE(startFinished.size(), 1);
        QTRY_COMPARE(chain->stops, 1);
        QVERIFY(!chain->stoppedBeforeStartEnded);
        rig.transcriptions.shortenStops(std::chrono::seconds(4));
        QCOMPARE(chain->stopsShortened, QList<std::chrono::milliseconds>{std::chrono::seconds(4)});

        chain->releaseStop();
        QVERIFY(TestTasks::run(std::move(ending)).finished);
        QVERIFY(!chain);
        QVERIFY(rig.transcriptions.holdingSpeech().isEmpty());
        QVERIFY(TestTasks::run(rig.transcriptions.stopRunning(std::chrono::seconds(90))).finished); // none runs
    }

    // The meeting's chain starts with the meeting, whatever the overlay shows: a meeting whose
    // assistant was never drawn keeps its speech when the display goes, and its end stops its chain.
    void aMeetingKeepsItsSpeechWithNothingShown()
    {
        SessionStack stack;
        RecordingOverlay overlay; // draws nothing
        IgnoredMeetingsHelper ignored{stack.clock};
        Rig rig;
        ActiveMeetingCoordinator coordinator{stack.sessions, overlay, rig.transcriptions, ignored, stack.clock};
        QVERIFY(TestTasks::run(coordinator.startManualMeeting(QStringLiteral("Weekly"))).finished);
        QCOMPARE(rig.made.size(), 1);
        QCOMPARE(rig.made.at(0)->starts, 1);
        QPointer<FakeLiveTranscription> chain = rig.made.at(0);
        {
            const SpeechKeptAtSessionEnd keptAtSessionEnd(rig.transcriptions);
            SpeechKeptAtSessionEnd::keepAtExit();
        }
        QCOMPARE(chain->keptOnDisk, QList<bool>{true});

        QVERIFY(TestTasks::run(coordinator.endMeeting(false)).finished);
        QVERIFY(!chain);
        QVERIFY(!rig.transcriptions.running());
    }

    // A meeting is ended while its chain still recognises speech kept through an outage, and the
    // next one starts at once: each chain's lines go to its own meeting, the ending one's last
    // sync sends all of its own and nothing of the next, and its notes are asked for only after
    // that sync (the next meeting's creation leaves it to its end).
    void aMeetingEndingBesideTheNextKeepsItsOwnLines()
    {
        using Kind = FakeMeetingTrackingAPI::Kind;
        SessionStack stack;
        RecordingOverlay overlay;
        IgnoredMeetingsHelper ignored{stack.clock};
        // Each chain hands its transcript to its meeting's session, as the app's do.
        QList<QPointer<FakeLiveTranscription>> made;
        MeetingTranscriptions transcriptions{
            [&](std::shared_ptr<MeetingSession> session) -> std::unique_ptr<LiveTranscription> {
                auto chain = std::make_unique<FakeLiveTranscription>();
                chain->holdStop = made.isEmpty(); // the first meeting's kept audio goes out until released
                const std::shared_ptr<LiveTranscriptSink> sink = stack.sessions.transcriptSink(std::move(session));
                FakeLiveTranscription *raw = chain.get();
                connect(raw, &LiveTranscription::transcriptChanged, raw,
                        [raw, sink] { sink->updateTranscript(raw->transcript()); });
                made.append(raw);
                return chain;
            }};
        ActiveMeetingCoordinator coordinator{stack.sessions, overlay, transcriptions, ignored, stack.clock};
        const auto line = [&](const QString &text) { return transcriptLine(text, stack.clock.now()); };
        const auto texts = [](const QList<TranscriptSegment> &lines) {
            QStringList words;
            for (const TranscriptSegment &segment : lines)
                words.append(segment.text);
            return words;
        };

        QVERIFY(TestTasks::run(coordinator.startManualMeeting(QStringLiteral("First"))).finished);
        const TranscriptSegment before = line(QStringLiteral("Before the outage."));
        made.at(0)->setTranscript({before});
        QCoro::Task<void> firstEnd = coordinator.endMeeting(false);
        stack.api.nextMeetingId = QStringLiteral("live-2");
        QVERIFY(TestTasks::run(coordinator.startManualMeeting(QStringLiteral("Second"))).finished);
        QCOMPARE(made.size(), 2);
        made.at(1)->setTranscript({line(QStringLiteral("In the second meeting."))});
        made.at(0)->setTranscript({before, line(QStringLiteral("Said during the outage."))});
        QVERIFY(stack.api.callsOf(Kind::process).isEmpty());

        made.at(0)->releaseStop();
        QVERIFY(TestTasks::run(std::move(firstEnd)).finished);
        QStringList calls;
        for (const FakeMeetingTrackingAPI::Call &call : stack.api.calls)
            calls.append(call.kind == Kind::create
                             ? QStringLiteral("create")
                             : (call.kind == Kind::update ? QStringLiteral("update ") : QStringLiteral("process "))
                                 + call.meetingId);
        QCOMPARE(calls,
                 (QStringList{QStringLiteral("create"), QStringLiteral("create"), QStringLiteral("update live-1"),
                              QStringLiteral("process live-1")}));
        QCOMPARE(texts(stack.api.callsOf(Kind::update).at(0).transcript),
                 (QStringList{QStringLiteral("Before the outage."), QStringLiteral("Said during the outage.")}));
        const std::shared_ptr<MeetingSession> second = stack.sessions.currentSession();
        QCOMPARE(second->serverMeetingId, std::optional<QString>(QStringLiteral("live-2")));
        QCOMPARE(texts(second->dynamicData.transcript), QStringList{QStringLiteral("In the second meeting.")});

        QVERIFY(TestTasks::run(coordinator.endMeeting(false)).finished);
        QCOMPARE(texts(stack.api.callsOf(Kind::update).at(1).transcript),
                 QStringList{QStringLiteral("In the second meeting.")});
        QCOMPARE(stack.api.callsOf(Kind::process).at(1).meetingId, QStringLiteral("live-2"));
    }
};

QTEST_MAIN(MeetingTranscriptionsTest)
#include "tst_meeting_transcriptions.moc"
