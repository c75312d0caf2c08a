#include "fake_stream_peer.h"

#include "audio/audio_capture_coordinating.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "session/live_transcript_sink.h"
#include "support/diagnostic_capture.h"
#include "support/fake_delay.h"
#include "support/shared_fake_clock.h"
#include "support/task_runner.h"
#include "transcription/assembly_ai_service.h"
#include "transcription/assembly_ai_streaming_error.h"
#include "support/kept_audio.h"
#include "transcription/audio_keep.h"
#include "transcription/meeting_transcription_chain.h"
#include "transcription/meeting_transcription_view_model.h"

#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

// A capture the test watches: how often it started and stopped, and whether it may start.
class FakeCapture final : public AudioCaptureCoordinating
{
public:
    QCoro::Task<void> startCapture() override
    {
        ++starts;
        if (startFailure)
            throw AudioCaptureError(*startFailure);
        co_return;
    }
    QCoro::Task<void> stopCapture() override
    {
        ++stops;
        co_return;
    }

    int starts = 0;
    int stops = 0;
    std::optional<QString> startFailure;
};

struct RecordingSink final : LiveTranscriptSink
{
    void updateTranscript(QList<TranscriptSegment> transcript) override { updates.append(transcript); }
    void holdKeptAudio(bool held) override { holds.append(held); }
    QList<QList<TranscriptSegment>> updates;
    QList<bool> holds; // what the live meeting was told of the kept audio, in order
};

// One chain against a fake stream, with the capture, the clock and the live meeting the test sees.
// Reopening and restarting after 10, 20, 40, 40 ... ms, so that tests do not wait for seconds.
constexpr ReconnectBackoff::Schedule kQuickBackoff{std::chrono::milliseconds(10), std::chrono::milliseconds(40)};

struct Chain
{
    explicit Chain(std::chrono::milliseconds connectTimeout = std::chrono::seconds(20),
                   std::shared_ptr<Delay> delay = std::make_shared<TimerDelay>(),
                   ReconnectBackoff::Schedule streamReconnect = kQuickBackoff,
                   std::shared_ptr<AudioKeep> keep = nullptr)
    {
        peer.answersTerminate = true;
        auto fakeCapture = std::make_unique<FakeCapture>();
        capture = fakeCapture.get();
        MeetingTranscriptionSettings settings;
        settings.streamingBaseURL = peer.baseURL();
        // A new key for every connection: "key-1", "key-2", ... (after the fetches told to fail).
        settings.fetchKey = [keys = keyFetches, failing = failingKeyFetches]() -> QCoro::Task<QString> {
            if (failing->fetch_sub(1) > 0)
                throw AssemblyAIStreamingError(AssemblyAIStreamingError::Kind::tokenFetchFailed);
            co_return QStringLiteral("key-%1").arg(++*keys);
        };
        settings.clock = clock;
        settings.delay = std::move(delay);
        settings.connectTimeout = connectTimeout;
        settings.streamReconnect = streamReconnect;
        settings.captureRestart = kQuickBackoff;
        viewModel = makeMeetingTranscription(std::move(fakeCapture), settings, sink, std::move(keep));
    }

    // Starts, lets the stream begin, and waits for the start to finish.
    bool start()
    {
        auto starting = viewModel->startTranscription();
        if (!QTest::qWaitFor([&] { return peer.isClientConnected(); }))
            return false;
        peer.sendBegin();
        return TestTasks::run(std::move(starting)).succeeded() && viewModel->isRecording();
    }

    void turn(const QString &text, bool final)
    {
        peer.send(QStringLiteral(R"({"type":"Turn","transcript":"%1","end_of_turn":%2,"turn_is_formatted":%2})")
                      .arg(text, final ? QStringLiteral("true") : QStringLiteral("false")));
    }

    // Counted on the chain's network thread, read by the test once the peer saw the connection.
    std::shared_ptr<std::atomic<int>> keyFetches = std::make_shared<std::atomic<int>>(0);
    // How many key fetches fail before one succeeds (the backend down).
    std::shared_ptr<std::atomic<int>> failingKeyFetches = std::make_shared<std::atomic<int>>(0);
    FakeStreamPeer peer;
    std::shared_ptr<SharedFakeClock> clock = std::make_shared<SharedFakeClock>();
    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
    FakeCapture *capture = nullptr;
    std::unique_ptr<MeetingTranscriptionViewModel> viewModel;
};

} // namespace

// The session coordinator and the view model over a whole chain: start only after "Begin",
// segments, what the live meeting receives, failures shown truthfully, and the stop.
class TranscriptionSessionTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captureStartsOnlyOnceTheSessionBegan()
    {
        Chain chain;
        QStringList statuses;
        connect(chain.viewModel.get(), &MeetingTranscriptionViewModel::connectionStatusChanged, this,
                [&](const QString &status) { statuses.append(status); });
        auto starting = chain.viewModel->startTranscription();
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.isClientConnected(); }));
        QCOMPARE(chain.viewModel->connectionStatus(), QStringLiteral("Connecting"));
        QCOMPARE(chain.capture->starts, 0);
        chain.peer.sendBegin();
        QVERIFY(TestTasks::run(std::move(starting)).succeeded());
        QCOMPARE(chain.capture->starts, 1);
        QVERIFY(chain.viewModel->isRecording());
        QCOMPARE(chain.viewModel->connectionStatus(), QStringLiteral("Connected"));

        // A second start while active opens nothing.
        QVERIFY(TestTasks::run(chain.viewModel->startTranscription()).succeeded());
        QCOMPARE(chain.peer.connections, 1);

        QVERIFY(TestTasks::run(chain.viewModel->stopTranscription()).succeeded());
        QCOMPARE(chain.capture->stops, 1);
        QCOMPARE(chain.peer.texts, QStringList{QStringLiteral(R"({"type":"Terminate"})")});
        QCOMPARE(statuses, (QStringList{QStringLiteral("Connecting"), QStringLiteral("Connected"),
                                        QStringLiteral("Disconnected")}));
        QVERIFY(!chain.viewModel->isRecording());
    }

    void segmentsBecomeTheTranscriptAndReachTheLiveMeeting()
    {
        Chain chain;
        QVERIFY(chain.start());
        DiagnosticCapture lines;

        chain.turn(QStringLiteral("we can"), false);
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->currentSegment().has_value(); }));
        QCOMPARE(chain.viewModel->currentSegment()->text, QStringLiteral("we can"));
        chain.turn(QStringLiteral("We can offer a discount."), true);
        chain.clock->advance(1000);
        chain.turn(QStringLiteral("Fine."), true);
        chain.turn(QStringLiteral("next"), false);
        chain.turn(QStringLiteral("Next week."), true);
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->transcript().size() == 3; }));
        QVERIFY(!chain.viewModel->currentSegment());

        QCOMPARE(chain.sink->updates.size(), 3);
        QCOMPARE(chain.sink->updates.at(0).size(), 1);
        QCOMPARE(chain.sink->updates.at(2).size(), 3);
        QCOMPARE(chain.sink->updates.at(2).at(1).text, QStringLiteral("Fine."));
        // Printed once for the three (within 5 seconds), as counts only: no words of the meeting.
        QCOMPARE(lines.lines().count(QString(32, QLatin1Char('-'))), 2);
        QVERIFY(lines.contains(QStringLiteral("Transcript: 1 segments, 24 characters")));
        QVERIFY(!lines.lines().join('\n').contains(QStringLiteral("discount")));

        chain.clock->advance(5000);
        chain.turn(QStringLiteral("partial"), false);
        chain.turn(QStringLiteral("Done."), true);
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->transcript().size() == 4; }));
        QVERIFY(lines.contains(QStringLiteral("Transcript: 4 segments, 44 characters")));
    }

    // A start whose first connection fails is an outage like any other: the capture starts at once
    // (not after the 20-second wait), what it captures is kept, the pill shows the failure, and the
    // stream is reopened after the back-off with a new key; once it has begun the kept audio goes
    // first, and the failure is no longer shown.
    void aStartWithoutAConnectionRecordsAsInAnOutage_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("the backend down: no key") << QStringLiteral("key fetch");
        QTest::newRow("the key refused") << QStringLiteral("refused");
        QTest::newRow("no Begin in time") << QStringLiteral("no begin");
    }
    void aStartWithoutAConnectionRecordsAsInAnOutage()
    {
        QFETCH(QString, failure);
        auto delay = std::make_shared<FakeDelay>();
        Chain chain(std::chrono::seconds(20), delay);
        if (failure == QLatin1String("key fetch"))
            *chain.failingKeyFetches = 1;
        DiagnosticCapture lines;
        auto starting = chain.viewModel->startTranscription();
        if (failure != QLatin1String("key fetch")) {
            QVERIFY(QTest::qWaitFor([&] { return chain.peer.isClientConnected(); }));
            if (failure == QLatin1String("refused"))
                chain.peer.close(QWebSocketProtocol::CloseCode(4001), QStringLiteral("Not authorized"));
            else
                delay->elapse(); // the connect time-out
        }
        QVERIFY(TestTasks::run(std::move(starting)).succeeded());
        QCOMPARE(chain.capture->starts, 1);
        QVERIFY(chain.viewModel->isRecording());
        QCOMPARE(chain.viewModel->connectionStatus(), QStringLiteral("Disconnected"));
        QCOMPARE(chain.viewModel->errorMessage(), std::optional(QStringLiteral("Failed to connect to transcription service.")));
        QVERIFY(chain.viewModel->hasFailed());
        QVERIFY(lines.contains(QStringLiteral("🔴 TranscriptionSessionCoordinator: No connection to the transcription "
                                              "service at the start: the audio is kept until it is back")));
        QVERIFY(lines.lines().filter(QStringLiteral("startTranscription error")).isEmpty());
        // An attempt that was opened is closed, not left open.
        if (failure != QLatin1String("key fetch"))
            QVERIFY(QTest::qWaitFor([&] { return chain.peer.closeCodes.size() == 1; }));

        const auto chunk = [](char fill) { return AudioChunk{QByteArray(1600, fill), AudioSource::systemAudio, {}}; };
        Q_EMIT chain.capture->audioChunkReady(chunk('a'));
        Q_EMIT chain.capture->audioChunkReady(chunk('b'));
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->hasKeptAudio(); }));
        QVERIFY(QTest::qWaitFor([&] { return delay->requested().contains(kQuickBackoff.first); })); // the back-off
        delay->elapse();
        const int connections = failure == QLatin1String("key fetch") ? 1 : 2;
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.connections == connections && chain.peer.isClientConnected(); }));
        QCOMPARE(chain.peer.authorizations.last(), failure == QLatin1String("key fetch") ? QByteArray("key-1")
                                                                                          : QByteArray("key-2"));
        chain.peer.sendBegin(QStringLiteral("session-2"));
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->connectionStatus() == QLatin1String("Connected"); }));
        QVERIFY(!chain.viewModel->hasFailed());
        Q_EMIT chain.capture->audioChunkReady(chunk('c'));
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 3; }));
        QCOMPARE(chain.peer.binary,
                 (QList<QByteArray>{QByteArray(1600, 'a'), QByteArray(1600, 'b'), QByteArray(1600, 'c')}));
        QVERIFY(lines.contains(QStringLiteral("✅ AssemblyAI: Sent 0.1 s of audio kept while reconnecting")));
        QVERIFY(lines.contains(QStringLiteral("✅ TranscriptionSessionCoordinator: Connection to transcription service restored")));
        chain.turn(QStringLiteral("Said before the stream began."), true);
        QVERIFY(QTest::qWaitFor([&] { return chain.sink->updates.size() == 1; }));
        QVERIFY(TestTasks::run(chain.viewModel->stopTranscription()).succeeded());
        QCOMPARE(chain.capture->stops, 1);
    }

    // A capture that does not start fails the start, with or without a session: the attempt is
    // closed and no stream is opened again.
    void aCaptureThatDoesNotStartFailsTheStart_data()
    {
        QTest::addColumn<bool>("sessionBegan");
        QTest::newRow("the session began") << true;
        QTest::newRow("no connection") << false;
    }
    void aCaptureThatDoesNotStartFailsTheStart()
    {
        QFETCH(bool, sessionBegan);
        auto delay = std::make_shared<FakeDelay>();
        Chain chain(std::chrono::seconds(20), delay);
        chain.capture->startFailure = QStringLiteral("No microphone");
        DiagnosticCapture lines;
        auto starting = chain.viewModel->startTranscription();
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.isClientConnected(); }));
        if (sessionBegan)
            chain.peer.sendBegin();
        else
            chain.peer.close(QWebSocketProtocol::CloseCode(4001), QStringLiteral("Not authorized"));
        QVERIFY(TestTasks::run(std::move(starting)).succeeded());
        QCOMPARE(chain.viewModel->errorMessage(), std::optional(QStringLiteral("No microphone")));
        QVERIFY(lines.contains(QStringLiteral("🔴 MeetingTranscriptionViewModel startTranscription error: No microphone")));
        QVERIFY(!chain.viewModel->isRecording());
        QCOMPARE(chain.viewModel->connectionStatus(), QStringLiteral("Disconnected"));
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.closeCodes.size() == 1; }));
        // Every wait ends, the back-off's among them: nothing opens again.
        delay->elapse();
        bool queuedRan = false;
        QMetaObject::invokeMethod(this, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
        QVERIFY(QTest::qWaitFor([&] { return queuedRan; }));
        QVERIFY2(lines.lines().filter(QStringLiteral("Fetching API token")).size() == 1,
                 qPrintable(lines.lines().join(QLatin1Char('\n'))));
        QCOMPARE(chain.peer.connections, 1);
    }

    void aLostConnectionIsShown()
    {
        auto delay = std::make_shared<FakeDelay>();
        Chain chain(std::chrono::seconds(20), delay);
        QVERIFY(chain.start());
        DiagnosticCapture lines;
        chain.peer.close(QWebSocketProtocol::CloseCode(4030), QStringLiteral("Idle"));
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->connectionStatus() == QLatin1String("Disconnected"); }));
        QCOMPARE(chain.viewModel->errorMessage(),
                 std::optional(QStringLiteral("The connection to the transcription service was lost.")));
        QVERIFY(lines.lines().contains(QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.01 s...")));
        // The session still stops its capture, and the reconnect's wait, ending after the stop,
        // opens nothing: a reopen would begin with fetching a key, in the work the wait's end
        // hands to the service, which has run once the events queued behind it have.
        QVERIFY(TestTasks::run(chain.viewModel->stopTranscription()).succeeded());
        QCOMPARE(chain.capture->stops, 1);
        delay->elapse();
        bool queuedRan = false;
        QMetaObject::invokeMethod(this, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
        QVERIFY(QTest::qWaitFor([&] { return queuedRan; }));
        QVERIFY2(lines.lines().filter(QStringLiteral("Fetching API token")).isEmpty(),
                 qPrintable(lines.lines().join(QLatin1Char('\n'))));
        QCOMPARE(chain.peer.connections, 1);
    }

    // A stream that drops during the meeting is reopened with a new key; what the lost stream was
    // sent and never finished recognising ('a': no turn ended after it) and what was captured
    // meanwhile are sent first, in order, then the new audio; the state shows the outage.
    void aDroppedStreamIsReopenedAndTheKeptAudioGoesFirst()
    {
        Chain chain;
        QVERIFY(chain.start());
        DiagnosticCapture lines;
        const auto chunk = [](char fill) { return AudioChunk{QByteArray(1600, fill), AudioSource::systemAudio, {}}; };
        Q_EMIT chain.capture->audioChunkReady(chunk('a'));
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 1; }));

        chain.peer.abort();
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->connectionStatus() == QLatin1String("Disconnected"); }));
        // Spoken during the outage, before the new session begins.
        Q_EMIT chain.capture->audioChunkReady(chunk('b'));
        Q_EMIT chain.capture->audioChunkReady(chunk('c'));
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.connections == 2 && chain.peer.isClientConnected(); }));
        QCOMPARE(chain.peer.authorizations.last(), QByteArray("key-2"));
        QCOMPARE(chain.viewModel->connectionStatus(), QStringLiteral("Disconnected"));
        QCOMPARE(chain.peer.binary.size(), 1);

        chain.peer.sendBegin(QStringLiteral("session-2"));
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->connectionStatus() == QLatin1String("Connected"); }));
        Q_EMIT chain.capture->audioChunkReady(chunk('d'));
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 5; }));
        QCOMPARE(chain.peer.binary,
                 (QList<QByteArray>{QByteArray(1600, 'a'), QByteArray(1600, 'a'), QByteArray(1600, 'b'),
                                    QByteArray(1600, 'c'), QByteArray(1600, 'd')}));
        QVERIFY2(lines.contains(QStringLiteral("✅ AssemblyAI: Sent 0.1 s of audio kept while reconnecting")),
                 qPrintable(lines.lines().join('\n')));
        QVERIFY(!lines.lines().join('\n').contains(QStringLiteral("skipping chunk")));
        QVERIFY(chain.viewModel->isRecording());
    }

    // Audio kept through an outage is held until its last turns are back: not only while it waits
    // to go out, but also once sent, until a finished turn reaches past it or the wait for its last
    // turns runs out (the service says nothing of silence). The live meeting is told each change.
    void keptAudioIsHeldUntilItsLastTurnsAreBack_data()
    {
        QTest::addColumn<bool>("turnPastIt");
        QTest::newRow("a finished turn reaches past it") << true;
        QTest::newRow("the wait for its last turns runs out") << false;
    }
    void keptAudioIsHeldUntilItsLastTurnsAreBack()
    {
        QFETCH(bool, turnPastIt);
        auto delay = std::make_shared<FakeDelay>();
        Chain chain(std::chrono::seconds(5), delay);
        QVERIFY(chain.start());
        const auto chunk = [](char fill) { return AudioChunk{QByteArray(1600, fill), AudioSource::systemAudio, {}}; };
        Q_EMIT chain.capture->audioChunkReady(chunk('a'));
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 1; }));
        const int waits = delay->waiting();
        chain.peer.abort();
        QVERIFY(QTest::qWaitFor([&] { return chain.sink->holds == QList<bool>{true}; }));
        QVERIFY(chain.viewModel->hasKeptAudio());
        Q_EMIT chain.capture->audioChunkReady(chunk('b')); // said during the outage

        QVERIFY(QTest::qWaitFor([&] { return delay->waiting() > waits; })); // the back-off
        delay->elapse();
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.connections == 2 && chain.peer.isClientConnected(); }));
        chain.peer.sendBegin(QStringLiteral("session-2"));
        // 'a' (not recognised before the drop) and 'b': 100 ms of the new stream.
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 3; }));
        QVERIFY(
            QTest::qWaitFor([&] { return delay->requested().contains(AssemblyAIService::kCaughtUpTerminationWait); }));
        // A turn that ends inside the kept audio is not its last.
        chain.peer.send(QStringLiteral(R"({"type":"Turn","transcript":"Hello.","end_of_turn":true,)"
                                       R"("turn_is_formatted":true,"words":[{"text":"hello","start":10,"end":60}]})"));
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->transcript().size() == 1; }));
        QCOMPARE(chain.sink->holds, QList<bool>{true});
        QVERIFY(chain.viewModel->hasKeptAudio());

        if (turnPastIt) {
            Q_EMIT chain.capture->audioChunkReady(chunk('c'));
            QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 4; }));
            chain.peer.send(
                QStringLiteral(R"({"type":"Turn","transcript":"Again.","end_of_turn":true,)"
                               R"("turn_is_formatted":true,"words":[{"text":"again","start":90,"end":140}]})"));
        } else {
            delay->elapse();
        }
        QVERIFY(QTest::qWaitFor([&] { return chain.sink->holds == (QList<bool>{true, false}); }));
        QVERIFY(!chain.viewModel->hasKeptAudio());
        QVERIFY(TestTasks::run(chain.viewModel->stopTranscription()).succeeded());
        QCOMPARE(chain.sink->holds, (QList<bool>{true, false}));
    }

    // A turn is stamped with the capture time of its first word (a chunk's time is when its last
    // sample was captured), not with the time it arrived; audio up to the end of a finished turn
    // is not sent again after a drop, what follows it is.
    void turnsKeepTheTimeTheyWereSaidAndFinishedAudioIsNotSentAgain()
    {
        Chain chain;
        QVERIFY(chain.start());
        const QDateTime start = chain.clock->now();
        // Two chunks of a sentence, 400 ms of silence (the end-of-turn silence), two of the next.
        for (const char fill : {'a', 'b', '\0', '\0', '\0', '\0', '\0', '\0', '\0', '\0', 'c', 'd'}) {
            chain.clock->advance(50);
            Q_EMIT chain.capture->audioChunkReady(
                AudioChunk{QByteArray(1600, fill), AudioSource::systemAudio, chain.clock->now()});
        }
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 12; }));
        chain.clock->advance(5000); // recognised well after it was said
        chain.peer.send(QStringLiteral(R"({"type":"Turn","transcript":"Hello there.","end_of_turn":true,)"
                                       R"("turn_is_formatted":true,"words":[{"text":"hello","start":60,"end":80},)"
                                       R"({"text":"there","start":80,"end":90}]})"));
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->transcript().size() == 1; }));
        QCOMPARE(chain.viewModel->transcript().first().timestamp, start.addMSecs(60));

        chain.peer.abort();
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->connectionStatus() == QLatin1String("Disconnected"); }));
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.connections == 2 && chain.peer.isClientConnected(); }));
        chain.peer.sendBegin(QStringLiteral("session-2"));
        // The sentence not finished goes again, without the silence before it.
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 14; }));
        QCOMPARE(chain.peer.binary.mid(12), (QList<QByteArray>{QByteArray(1600, 'c'), QByteArray(1600, 'd')}));
        // The new stream counts from 0 again: its first turn is stamped from its own audio.
        chain.peer.send(QStringLiteral(R"({"type":"Turn","transcript":"Again.","end_of_turn":true,)"
                                       R"("turn_is_formatted":true,"words":[{"text":"again","start":55,"end":90}]})"));
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->transcript().size() == 2; }));
        QCOMPARE(chain.viewModel->transcript().last().timestamp, start.addMSecs(555));
    }

    // The back-off grows while the stream stays down: a peer that never begins a session is
    // tried again after 10, 20, 40, 40 ms.
    void reopeningBacksOff()
    {
        Chain chain;
        QVERIFY(chain.start());
        DiagnosticCapture lines;
        chain.peer.close(QWebSocketProtocol::CloseCode(4030), QStringLiteral("Idle"));
        for (int connection = 2; connection <= 5; ++connection) {
            QVERIFY(QTest::qWaitFor([&] { return chain.peer.connections == connection && chain.peer.isClientConnected(); }));
            chain.peer.close(QWebSocketProtocol::CloseCode(4030), QStringLiteral("Idle"));
        }
        QVERIFY(QTest::qWaitFor([&] { return lines.lines().filter(QStringLiteral("Reconnecting in")).size() >= 5; }));
        QCOMPARE(lines.lines().filter(QStringLiteral("Reconnecting in")).mid(0, 5),
                 (QStringList{QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.01 s..."),
                              QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.02 s..."),
                              QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.04 s..."),
                              QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.04 s..."),
                              QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.04 s...")}));
    }

    // A stream that begins and is then refused (the catch-up closed with 1008) has not held: the
    // back-off goes on growing instead of starting over at every "Begin". Once a stream has taken
    // audio for 20 s, the next loss starts from the first wait again.
    void aRefusedCatchUpBacksOffUntilAStreamHolds()
    {
        Chain chain;
        QVERIFY(chain.start());
        DiagnosticCapture lines;
        const auto chunk = [&chain] {
            return AudioChunk{QByteArray(1600, 'a'), AudioSource::systemAudio, chain.clock->now()};
        };
        Q_EMIT chain.capture->audioChunkReady(chunk());
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 1; }));
        for (int connection = 2; connection <= 5; ++connection) {
            chain.peer.close(QWebSocketProtocol::CloseCode(1008),
                             QStringLiteral("Audio arrives faster than it can be recognised"));
            QVERIFY(QTest::qWaitFor(
                [&] { return chain.peer.connections == connection && chain.peer.isClientConnected(); }));
            chain.peer.sendBegin(QStringLiteral("session-%1").arg(connection));
            QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->connectionStatus() == QLatin1String("Connected"); }));
        }
        // This one holds: it takes audio for 20 s.
        chain.clock->advance(20'000);
        const qsizetype sent = chain.peer.binary.size();
        Q_EMIT chain.capture->audioChunkReady(chunk());
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() > sent; }));
        chain.peer.close(QWebSocketProtocol::CloseCode(1008),
                         QStringLiteral("Audio arrives faster than it can be recognised"));
        QVERIFY(QTest::qWaitFor([&] { return lines.lines().filter(QStringLiteral("Reconnecting in")).size() == 5; }));
        QCOMPARE(lines.lines().filter(QStringLiteral("Reconnecting in")),
                 (QStringList{QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.01 s..."),
                              QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.02 s..."),
                              QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.04 s..."),
                              QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.04 s..."),
                              QStringLiteral("🔄 AssemblyAI: Reconnecting in 0.01 s...")}));
    }

    // The end waits to send kept audio while the stream is down and its back-off has grown: it
    // tries the stream at once, and then every 2 s at most, so it goes on soon after the backend
    // is back.
    void anEndTriesTheStreamAgainAtOnce()
    {
        auto delay = std::make_shared<FakeDelay>();
        Chain chain(std::chrono::seconds(20), delay, {std::chrono::seconds(1), std::chrono::seconds(30), 0.0});
        QVERIFY(chain.start());
        DiagnosticCapture lines;
        const auto reconnects = [&lines] { return lines.lines().filter(QStringLiteral("Reconnecting in")); };
        for (int connection = 2; connection <= 4; ++connection) {
            const int waits = delay->waiting();
            chain.peer.close(QWebSocketProtocol::CloseCode(4030), QStringLiteral("Idle"));
            QVERIFY(QTest::qWaitFor([&] { return reconnects().size() == connection - 1 && delay->waiting() > waits; }));
            delay->elapse();
            QVERIFY(QTest::qWaitFor(
                [&] { return chain.peer.connections == connection && chain.peer.isClientConnected(); }));
        }
        chain.peer.close(QWebSocketProtocol::CloseCode(4030), QStringLiteral("Idle"));
        QVERIFY(QTest::qWaitFor([&] { return reconnects().size() == 4; }));
        QCOMPARE(reconnects().last(), QStringLiteral("🔄 AssemblyAI: Reconnecting in 8 s..."));
        Q_EMIT chain.capture->audioChunkReady(
            AudioChunk{QByteArray(1600, 'a'), AudioSource::systemAudio, chain.clock->now()});
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->hasKeptAudio(); }));

        auto stopping = chain.viewModel->stopTranscription(std::chrono::seconds(90));
        QVERIFY2(QTest::qWaitFor([&] { return chain.peer.connections == 5 && chain.peer.isClientConnected(); }),
                 "the end waited for the back-off");
        chain.peer.close(QWebSocketProtocol::CloseCode(4030), QStringLiteral("Idle"));
        QVERIFY(QTest::qWaitFor([&] { return reconnects().size() == 5; }));
        QCOMPARE(reconnects().last(), QStringLiteral("🔄 AssemblyAI: Reconnecting in 2 s..."));
        delay->elapse(); // the end's bound and the reconnect wait alike
        QVERIFY(TestTasks::run(std::move(stopping)).finished);
    }

    // With a keep, a stop that sends kept audio keeps its last turns' wait within its bound (what
    // the pill shows): 4 s, 3.5 s of it taken by the stream's return, leave 0.5 s for "Termination".
    void aStopSendingKeptAudioWaitsForItsLastTurnsWithinItsBound()
    {
        QTemporaryDir directory;
        auto keep = std::make_shared<AudioKeep>(directory.path(), QStringLiteral("live-1"));
        auto delay = std::make_shared<FakeDelay>();
        Chain chain(std::chrono::seconds(20), delay, kQuickBackoff, keep);
        QVERIFY(chain.start());
        const auto chunk = [](char fill) { return AudioChunk{QByteArray(1600, fill), AudioSource::systemAudio, {}}; };
        Q_EMIT chain.capture->audioChunkReady(chunk('a'));
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 1; }));
        chain.peer.abort();
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->hasKeptAudio(); }));

        auto stopping = chain.viewModel->stopTranscription(std::chrono::seconds(4));
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.connections == 2 && chain.peer.isClientConnected(); }));
        chain.clock->advance(3500);
        chain.peer.sendBegin(QStringLiteral("session-2"));
        QVERIFY(TestTasks::run(std::move(stopping)).succeeded());
        QCOMPARE(chain.peer.binary.size(), 2);
        QCOMPARE(delay->requested().last(), std::chrono::milliseconds(500));
        QVERIFY(!keep->exists());
    }

    // A quit during an end (whose stop may send kept audio for 90 s) shortens that stop to the
    // quit's bound, whatever it waits for then, also before the stop has reached the stream: the
    // pill shows the shorter bound, the waits end with it, and what the stream has not recognised
    // by then is in the keep.
    // boundWaits: the waits that end with the quit's bound, each of which must have begun before
    // the test lets them end: the stop's own wait for the kept audio to go out, and, for a stop
    // under way, the one that ends its wait for the last turns.
    void aQuitShortensAStopUnderWay_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("boundWaits");
        QTest::newRow("before the stop") << QStringLiteral("before") << 1;
        QTest::newRow("while the kept audio waits for the stream") << QStringLiteral("sending") << 2;
        QTest::newRow("while its last turns are awaited") << QStringLiteral("turns") << 1;
    }
    void aQuitShortensAStopUnderWay()
    {
        QFETCH(QString, stage);
        QFETCH(int, boundWaits);
        constexpr std::chrono::seconds kQuitBound{4};
        QTemporaryDir directory;
        auto keep = std::make_shared<AudioKeep>(directory.path(), QStringLiteral("live-1"));
        auto delay = std::make_shared<FakeDelay>();
        Chain chain(std::chrono::seconds(20), delay, kQuickBackoff, keep);
        chain.peer.answersTerminate = false;
        QVERIFY(chain.start());
        const AudioChunk said{QByteArray(1600, 'a'), AudioSource::systemAudio, chain.clock->now()};
        Q_EMIT chain.capture->audioChunkReady(said);
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 1; }));
        const int waits = delay->waiting();
        chain.peer.abort();
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->hasKeptAudio(); }));
        if (stage == QLatin1String("turns")) {
            QVERIFY(QTest::qWaitFor([&] { return delay->waiting() > waits; })); // the back-off
            delay->elapse();
            QVERIFY(QTest::qWaitFor([&] { return chain.peer.connections == 2 && chain.peer.isClientConnected(); }));
            chain.peer.sendBegin(QStringLiteral("session-2"));
            QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 2; }));
            QVERIFY(chain.viewModel->hasKeptAudio()); // its last turns are not back
        }
        if (stage == QLatin1String("before"))
            chain.viewModel->shortenStop(kQuitBound);

        auto stopping = chain.viewModel->stopTranscription(std::chrono::seconds(90));
        QVERIFY(chain.viewModel->isFinishing());
        if (stage == QLatin1String("sending"))
            QVERIFY(QTest::qWaitFor([&] { return chain.peer.connections == 2 && chain.peer.isClientConnected(); }));
        else if (stage == QLatin1String("turns"))
            QVERIFY(
                QTest::qWaitFor([&] { return chain.peer.texts.contains(QStringLiteral(R"({"type":"Terminate"})")); }));
        if (stage != QLatin1String("before")) {
            QCOMPARE(chain.viewModel->finishingWithin(), std::chrono::milliseconds(std::chrono::seconds(90)));
            chain.viewModel->shortenStop(kQuitBound);
        }
        QCOMPARE(chain.viewModel->finishingWithin(), std::chrono::milliseconds(kQuitBound));
        QVERIFY2(QTest::qWaitFor([&] { return delay->requested().count(kQuitBound) == boundWaits; }),
                 qPrintable(QStringLiteral("%1 of %2 waits end with the quit's bound")
                                .arg(delay->requested().count(kQuitBound))
                                .arg(boundWaits)));
        delay->elapse();
        QVERIFY(TestTasks::run(std::move(stopping)).succeeded());
        const std::optional<QList<AudioChunk>> kept =
            readKeptAudio(AudioKeep(directory.path(), QStringLiteral("live-1")));
        QVERIFY(kept && !kept->isEmpty());
        QCOMPARE(kept->first().data, said.data);
    }

    // With a keep on disk nothing kept is dropped: what outgrows the buffer through an outage goes
    // to the keep, oldest first, and so does what the stream has not recognised at a stop whose
    // bound runs out, or when the display goes away (turns that still come then add nothing). When
    // the session manager asks to save, what is kept in memory goes to the keep and the meeting
    // goes on: the stream, once back, is not sent that audio again.
    void whatTheStreamCannotTakeGoesToTheKeep_data()
    {
        QTest::addColumn<QString>("road");
        QTest::newRow("an outage longer than the buffer") << QStringLiteral("outgrown");
        QTest::newRow("a stop whose bound runs out") << QStringLiteral("stop");
        QTest::newRow("the display goes away") << QStringLiteral("exit");
        QTest::newRow("the session manager asks to save") << QStringLiteral("save");
    }
    void whatTheStreamCannotTakeGoesToTheKeep()
    {
        QFETCH(QString, road);
        QTemporaryDir directory;
        auto keep = std::make_shared<AudioKeep>(directory.path(), QStringLiteral("live-1"));
        Chain chain(std::chrono::seconds(20), std::make_shared<TimerDelay>(), kQuickBackoff, keep);
        QVERIFY(chain.start());
        QList<AudioChunk> said;
        const auto say = [&](int count) {
            for (int i = 0; i < count; ++i) {
                said.append(AudioChunk{QByteArray(1600, char('a' + said.size() % 26)), AudioSource::systemAudio,
                                       chain.clock->now().addMSecs(50 * said.size())});
                Q_EMIT chain.capture->audioChunkReady(said.last());
            }
        };
        // The keep's chunks are the first of what was said, in order.
        const auto keptInOrder = [&](qsizetype atLeast) {
            const std::optional<QList<AudioChunk>> kept =
            readKeptAudio(AudioKeep(directory.path(), QStringLiteral("live-1")));
            if (!kept || kept->size() < atLeast || kept->size() > said.size())
                return false;
            for (qsizetype i = 0; i < kept->size(); ++i) {
                if (kept->at(i).data != said.at(i).data || kept->at(i).timestamp != said.at(i).timestamp)
                    return false;
            }
            return true;
        };
        say(1);
        QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 1; }));
        if (road == QLatin1String("exit")) {
            say(3);
            QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 4; }));
            chain.viewModel->keepOnDiskNow(true, LiveTranscription::kKeepOnDiskWait);
            QVERIFY(keptInOrder(4));
            chain.turn(QStringLiteral("Already kept."), true);
            QVERIFY(TestTasks::run(chain.viewModel->stopTranscription()).succeeded());
            QVERIFY(chain.viewModel->transcript().isEmpty());
        } else {
            chain.peer.abort();
            QVERIFY(
                QTest::qWaitFor([&] { return chain.viewModel->connectionStatus() == QLatin1String("Disconnected"); }));
            if (road == QLatin1String("save")) {
                say(3);
                QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->hasKeptAudio(); }));
                chain.viewModel->keepOnDiskNow(false, LiveTranscription::kKeepOnDiskWait);
                QVERIFY(keptInOrder(4));
                QVERIFY(QTest::qWaitFor([&] { return chain.peer.connections == 2 && chain.peer.isClientConnected(); }));
                chain.peer.sendBegin(QStringLiteral("session-2"));
                QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->connectionStatus() == QLatin1String("Connected"); }));
                say(1);
                QVERIFY(QTest::qWaitFor([&] { return chain.peer.binary.size() == 2; }));
                QCOMPARE(chain.peer.binary.last(), said.last().data);
                QVERIFY(TestTasks::run(chain.viewModel->stopTranscription()).succeeded());
                QCOMPARE(readKeptAudio(AudioKeep(directory.path(), QStringLiteral("live-1")))->size(), 4);
            } else if (road == QLatin1String("outgrown")) {
                // 125 s more than the stream's 120 s: at least the oldest 5 s go to the keep.
                say(int(125 * 20));
                QVERIFY(QTest::qWaitFor([&] { return keptInOrder(100); }));
                QVERIFY(TestTasks::run(chain.viewModel->stopTranscription(std::chrono::milliseconds(0))).succeeded());
                QVERIFY(keptInOrder(said.size())); // the rest, unsent at the stop
            } else {
                say(3);
                QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->hasKeptAudio(); }));
                QVERIFY(TestTasks::run(chain.viewModel->stopTranscription(std::chrono::milliseconds(0))).succeeded());
                QVERIFY(keptInOrder(4));
            }
        }
        QCOMPARE(chain.viewModel->droppedAudioBytes(), 0);
    }

    // The sound server ends the capture: shown at once, and the capture starts again by itself.
    void anEndedCaptureIsShownAndStartsAgain()
    {
        auto delay = std::make_shared<FakeDelay>();
        Chain chain(std::chrono::seconds(20), delay);
        QVERIFY(chain.start());
        chain.capture->startFailure = QStringLiteral("Connection refused");
        Q_EMIT chain.capture->errorOccurred(AudioCaptureError(QStringLiteral("The sound server ended the system audio stream")));
        QCOMPARE(chain.viewModel->connectionStatus(), QStringLiteral("Disconnected"));
        QVERIFY(chain.viewModel->hasFailed());
        // Refused while the server is away, then started once it is back, each after its wait.
        for (int starts = 2; starts <= 3; ++starts) {
            delay->elapse();
            QVERIFY(QTest::qWaitFor([&] { return chain.capture->starts == starts; }));
        }
        QCOMPARE(chain.viewModel->connectionStatus(), QStringLiteral("Disconnected"));
        chain.capture->startFailure.reset();
        delay->elapse();
        QVERIFY(QTest::qWaitFor([&] { return chain.viewModel->connectionStatus() == QLatin1String("Connected"); }));
        QVERIFY(!chain.viewModel->hasFailed());
        // Started, it waits for no further start: one more end of every wait starts nothing.
        const int starts = chain.capture->starts;
        delay->elapse();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(chain.capture->starts, starts);
    }

    void stopWithoutAStartDoesNothing()
    {
        Chain chain;
        DiagnosticCapture lines;
        QVERIFY(TestTasks::run(chain.viewModel->stopTranscription()).succeeded());
        QCOMPARE(chain.capture->stops, 0);
        QCOMPARE(chain.peer.connections, 0);
        QCOMPARE(lines.lines(), QStringList{QStringLiteral("🎬 Transcription recording stopped")});
    }

    void theRegistryHoldsTheLivingViewModels()
    {
        const int before = MeetingTranscriptionViewModel::livingInstanceCount();
        auto old = std::make_unique<Chain>();
        {
            Chain current;
            QCOMPARE(MeetingTranscriptionViewModel::livingInstanceCount(), before + 2);
            QVERIFY(old->viewModel->instanceId() != current.viewModel->instanceId());
        }
        QCOMPARE(MeetingTranscriptionViewModel::livingInstanceCount(), before + 1);
        old.reset();
        QCOMPARE(MeetingTranscriptionViewModel::livingInstanceCount(), before);
    }
};

QTEST_GUILESS_MAIN(TranscriptionSessionTest)
#include "tst_transcription_session.moc"
