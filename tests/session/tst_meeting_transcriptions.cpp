// The meeting's transcription chains on their own, from a factory of scripted chains: one running
// chain, a replaced or ended chain kept until its stop has finished, the stops' bound, and the
// speech kept when the app goes, with the real coordinator and session manager on a fake backend
// and an overlay that shows nothing.
#include "app/speech_kept_at_session_end.h"
#include "detection/ignored_meetings_helper.h"
#include "session/active_meeting_coordinator.h"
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
    MeetingTranscriptions transcriptions{[this]() -> std::unique_ptr<LiveTranscription> {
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
        rig.transcriptions.startIfNone();
        rig.transcriptions.startIfNone();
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
        rig.transcriptions.startIfNone();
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
        rig.transcriptions.startIfNone();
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
};

QTEST_MAIN(MeetingTranscriptionsTest)
#include "tst_meeting_transcriptions.moc"
