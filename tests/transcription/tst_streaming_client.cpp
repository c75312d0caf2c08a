/*
 * Exercises a streaming transcription client against a local fake stream peer, and a credentials
 * service against a fake backend. Each streaming test builds a fresh ClientFixture whose key
 * fetcher returns a fixed key and whose FakeDelay lets the test decide when a wait ends.
 * DiagnosticCapture gathers the log lines each step emits, so tests can check both which lines
 * appear and that the key never does. Most steps start an asynchronous action and then poll with
 * QTest::qWaitFor until the peer or the delegate has seen its effect. main runs both test classes
 * in one QCoreApplication and combines their results.
 */
#include "fake_stream_peer.h"

#include "platform/clock/delay.h"
#include "support/diagnostic_capture.h"
#include "support/fake_authorization_source.h"
#include "support/fake_backend.h"
#include "support/fake_delay.h"
#include "support/task_runner.h"
#include "transcription/assembly_ai_streaming_client.h"
#include "transcription/assembly_ai_streaming_client_delegate.h"
#include "transcription/assembly_ai_streaming_error.h"
#include "transcription/transcription_api_service.h"
#include "transcription/web_socket_client.h"

#include <QNetworkAccessManager>
#include <QTcpServer>
#include <QTest>
#include <QUrlQuery>

namespace {

// What the client tells its owner.
struct RecordingDelegate final : AssemblyAIStreamingClientDelegate
{
    // Each callback appends to its own list, so tests can check both the order and the count of
    // what the client reported.
    void didConnect(const QString &sessionId) override { connected.append(sessionId); }
    void handleTurn(const AssemblyAIStreamingMessage::Turn &turn) override { turns.append(turn.transcript); }
    void didDisconnect(int closeCode, const std::optional<QString> &reason) override
    {
        closes.append(closeCode);
        reasons.append(reason.value_or(QStringLiteral("<none>")));
    }
    void didEncounterError(const QString &description) override { errors.append(description); }

    QStringList connected;
    QStringList turns;
    QList<int> closes;
    QStringList reasons;
    QStringList errors;
};

// One client on the test's thread, talking to a fake stream, with a key fetcher the test counts.
struct ClientFixture
{
    // The client is declared last, so webSocket, delay, keyFetches and delegate already exist when
    // its constructor receives &webSocket and delay; moving client above them would hand it
    // members that are not yet constructed.
    explicit ClientFixture(QString baseURL)
        : client(&webSocket,
                 [this]() -> QCoro::Task<QString> {
                     // Counted when the fetcher is called, not when the key comes back, so a
                     // second connect that reuses the first fetch leaves the count at 1.
                     ++keyFetches;
                     return fetchKey();
                 },
                 std::move(baseURL), delay)
    {
        client.setDelegate(&delegate);
    }

    // Completes at once with a fixed key; tests check that it reaches the peer as the
    // Authorization value and never appears in the diagnostics.
    QCoro::Task<QString> fetchKey() { co_return QStringLiteral("temporary-key-1"); }

    // Connects and lets the peer begin a session.
    bool beginSession(FakeStreamPeer &peer)
    {
        // Fails early if the connect task fails or if the peer never sees the socket within
        // qWaitFor's default timeout.
        if (!TestTasks::run(client.connectToService()).succeeded() || !QTest::qWaitFor([&] { return peer.isClientConnected(); }))
            return false;
        peer.sendBegin();
        return QTest::qWaitFor([&] { return client.isReadyForAudio(); });
    }

    WebSocketClient webSocket;
    // Shared with the client so tests can read which waits were requested and end them by hand,
    // without real time passing.
    std::shared_ptr<FakeDelay> delay = std::make_shared<FakeDelay>();
    int keyFetches = 0;
    RecordingDelegate delegate;
    AssemblyAIStreamingClient client;
};

} // namespace

// The conversation with the stream: key, address, "Begin", audio, "Terminate", closes and errors.
class StreamingClientTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void opensWithTheRawKeyAndSendsAudioOnlyAfterBegin()
    {
        FakeStreamPeer peer;
        ClientFixture fixture(peer.baseURL());
        DiagnosticCapture lines;

        QVERIFY(TestTasks::run(fixture.client.connectToService()).succeeded());
        // The connect task has already finished while the state is still connecting, because the
        // socket opens after the task returns.
        QCOMPARE(fixture.client.connectionState(), AssemblyAIConnectionState::connecting);
        QVERIFY(QTest::qWaitFor([&] { return peer.isClientConnected(); }));
        QCOMPARE(peer.authorizations, QList<QByteArray>{"temporary-key-1"});
        QCOMPARE(peer.requestUrls.first().path(), QStringLiteral("/v3/ws"));
        // Only the number of query parameters is checked, not their names or values.
        QCOMPARE(QUrlQuery(peer.requestUrls.first()).queryItems().size(), 6);

        // Both chunks are sent before "Begin" and are dropped; the warning for them is logged
        // once, not once per chunk.
        fixture.client.sendAudio(QByteArray(1600, 'a')); // before "Begin": dropped
        fixture.client.sendAudio(QByteArray(1600, 'a'));
        // Said once, however many are skipped; counted when the stream is ready.
        QCOMPARE(lines.lines().count(QStringLiteral("⚠️ AssemblyAI: Not ready for audio, skipping chunk")), 1);

        // A "Begin" with an empty session_id still completes the connection, and the delegate
        // receives an empty string.
        peer.send(QStringLiteral(R"({"type":"Begin","session_id":""})")); // an empty identifier counts
        QVERIFY(QTest::qWaitFor([&] { return fixture.client.connectionState() == AssemblyAIConnectionState::connected; }));
        QCOMPARE(fixture.delegate.connected, QStringList{QString()});
        // When "Begin" arrives, the skipped total is reported, here 2 for the two chunks sent too
        // early.
        QVERIFY(lines.contains(QStringLiteral("⚠️ AssemblyAI: Not ready for audio, skipped 2 chunks")));
        QVERIFY(!lines.lines().join('\n').contains(QStringLiteral("Expires at")));
        fixture.client.sendAudio(QByteArray(1600, 'b'));
        fixture.client.sendAudio(QByteArray(1600, 'c'));
        // Only chunks sent after "Begin" are sent, in order: 'b' and then 'c'.
        QVERIFY(QTest::qWaitFor([&] { return peer.binary.size() == 2; }));
        QCOMPARE(peer.binary, (QList<QByteArray>{QByteArray(1600, 'b'), QByteArray(1600, 'c')}));
        // The key may go out as a header but must not show up in any log line.
        QVERIFY(!lines.lines().join('\n').contains(QStringLiteral("temporary-key-1")));
    }

    void aRefusedConnectionSaysWhy()
    {
        // Listening on port 0 gets a free port; the server is destroyed at the end of the block,
        // so nothing is listening there when the client connects.
        quint16 closedPort = 0;
        {
            QTcpServer server;
            QVERIFY(server.listen(QHostAddress::LocalHost, 0));
            closedPort = server.serverPort();
        }
        ClientFixture fixture(QStringLiteral("ws://127.0.0.1:%1/v3/ws").arg(closedPort));
        DiagnosticCapture lines;
        QVERIFY(TestTasks::run(fixture.client.connectToService()).succeeded());
        QVERIFY(QTest::qWaitFor([&] { return !fixture.delegate.errors.isEmpty(); }));
        // The socket's error text reaches the delegate exactly once, and the state returns to
        // disconnected.
        QCOMPARE(fixture.delegate.errors, QStringList{QStringLiteral("Connection refused")});
        QVERIFY(lines.contains(QStringLiteral("🔴 WebSocket: Receive error: Connection refused")));
        QCOMPARE(fixture.client.connectionState(), AssemblyAIConnectionState::disconnected);
    }

    void connectWhileConnectingFetchesNoSecondKey()
    {
        FakeStreamPeer peer;
        ClientFixture fixture(peer.baseURL());
        DiagnosticCapture lines;
        QVERIFY(TestTasks::run(fixture.client.connectToService()).succeeded());
        // The second connect starts while the first is still connecting; it only logs a warning
        // and fetches no key.
        QVERIFY(TestTasks::run(fixture.client.connectToService()).succeeded());
        QCOMPARE(fixture.keyFetches, 1);
        QVERIFY(lines.contains(QStringLiteral("⚠️ AssemblyAI: Already connected or connecting")));
    }

    void disconnectWaitsForTerminationSoTheLastTurnArrives()
    {
        FakeStreamPeer peer;
        ClientFixture fixture(peer.baseURL());
        QVERIFY(fixture.beginSession(peer));

        // The task stays pending until "Termination" arrives or the termination wait runs out.
        auto first = fixture.client.disconnectFromService();
        QVERIFY(!first.isReady()); // waiting for "Termination"
        // The state becomes disconnected at once, even though the socket stays open for the last
        // results.
        QCOMPARE(fixture.client.connectionState(), AssemblyAIConnectionState::disconnected);
        // A disconnect while one is already pending finishes straight away.
        QVERIFY(TestTasks::run(fixture.client.disconnectFromService()).succeeded()); // the second does nothing
        QVERIFY(QTest::qWaitFor([&] { return peer.texts.size() == 1; }));
        // Exactly one text frame, the "Terminate" request, is sent.
        QCOMPARE(peer.texts, QStringList{QStringLiteral(R"({"type":"Terminate"})")});

        // The open turn still arrives, then "Termination"; only then the socket closes, with 1000.
        peer.send(QStringLiteral(R"({"type":"Turn","transcript":"Last words.","end_of_turn":true,"turn_is_formatted":true})"));
        QVERIFY(QTest::qWaitFor([&] { return fixture.delegate.turns.size() == 1; }));
        // A turn arriving after "Terminate" reaches the delegate and does not close the socket.
        QVERIFY(peer.closeCodes.isEmpty());
        peer.send(QStringLiteral(R"({"type":"Termination","audio_duration_seconds":4.5})"));
        QVERIFY(QTest::qWaitFor([&] { return peer.closeCodes.size() == 1; }));
        // The socket is closed with the normal close code, 1000, only after "Termination", and
        // then the first disconnect task completes.
        QCOMPARE(peer.closeCodes.first(), 1000);
        QVERIFY(TestTasks::run(std::move(first)).succeeded());
        QCOMPARE(fixture.delegate.turns, QStringList{QStringLiteral("Last words.")});
    }

    void disconnectClosesAfterTheTerminationWaitWhenNoneComes()
    {
        FakeStreamPeer peer;
        ClientFixture fixture(peer.baseURL());
        QVERIFY(fixture.beginSession(peer));

        auto stop = fixture.client.disconnectFromService();
        QVERIFY(QTest::qWaitFor([&] { return peer.texts.size() == 1; }));
        // Exactly one wait is requested, of kTerminationWait; the client waits on FakeDelay, so
        // the test decides when it ends.
        QCOMPARE(fixture.delay->requested(), (QList<std::chrono::milliseconds>{AssemblyAIStreamingClient::kTerminationWait}));
        QVERIFY(!stop.isReady());
        QVERIFY(peer.isClientConnected());
        // Started after the disconnect, so only lines logged from the timeout onward are counted.
        DiagnosticCapture lines;
        // Ending the wait with no "Termination" received makes the client close anyway with 1000
        // and log that turns may be lost.
        fixture.delay->elapse();
        QVERIFY(QTest::qWaitFor([&] { return stop.isReady(); }));
        QVERIFY(QTest::qWaitFor([&] { return peer.closeCodes.size() == 1; }));
        QCOMPARE(peer.closeCodes.first(), 1000);
        // What the service had not answered yet is lost: said once.
        QCOMPARE(lines.lines().filter(QStringLiteral("the last turns may be missing")).size(), 1);
    }

    void afterTerminationChunksAreDroppedAndTheSocketStays()
    {
        FakeStreamPeer peer;
        ClientFixture fixture(peer.baseURL());
        QVERIFY(fixture.beginSession(peer));
        // A "Termination" without audio_duration_seconds is also accepted.
        peer.send(QStringLiteral(R"({"type":"Termination"})"));
        QVERIFY(QTest::qWaitFor([&] { return fixture.client.connectionState() == AssemblyAIConnectionState::disconnected; }));
        fixture.client.sendAudio(QByteArray(1600, 'x'));
        // After the peer's "Termination", the client neither closes the socket nor sends the
        // chunk, and reports no close to the delegate.
        QVERIFY(peer.isClientConnected());
        QVERIFY(peer.binary.isEmpty());
        QVERIFY(fixture.delegate.closes.isEmpty());
    }

    void aCloseByThePeerReachesTheDelegateWithItsCodeAndReason()
    {
        FakeStreamPeer peer;
        ClientFixture fixture(peer.baseURL());
        DiagnosticCapture lines;
        QVERIFY(TestTasks::run(fixture.client.connectToService()).succeeded());
        QVERIFY(QTest::qWaitFor([&] { return peer.isClientConnected(); }));
        // The peer closes with the code 4001 and a reason before sending "Begin".
        peer.close(QWebSocketProtocol::CloseCode(4001), QStringLiteral("Unknown transcription key"));
        QVERIFY(QTest::qWaitFor([&] { return !fixture.delegate.closes.isEmpty(); }));
        QCOMPARE(fixture.delegate.closes, QList<int>{4001});
        QCOMPARE(fixture.delegate.reasons, QStringList{QStringLiteral("Unknown transcription key")});
        QCOMPARE(fixture.client.connectionState(), AssemblyAIConnectionState::disconnected);
        QVERIFY(lines.contains(QStringLiteral("🔌 WebSocket: Connection closed with code 4001, reason: Unknown transcription key")));
        // A close sent by the peer is reported through didDisconnect only, never as an error.
        QVERIFY(fixture.delegate.errors.isEmpty());
    }

    void aDroppedConnectionIsAnError()
    {
        FakeStreamPeer peer;
        ClientFixture fixture(peer.baseURL());
        QVERIFY(fixture.beginSession(peer));
        // An abort ends the TCP link without a close frame, so the client reports one error and no
        // close.
        peer.abort();
        QVERIFY(QTest::qWaitFor([&] { return fixture.client.connectionState() == AssemblyAIConnectionState::disconnected; }));
        QCOMPARE(fixture.delegate.errors.size(), 1);
        QVERIFY(fixture.delegate.closes.isEmpty());
        QVERIFY(!fixture.webSocket.isConnected());
    }

    void unreadableFramesAreSkipped_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("line");
        // Each row pairs a frame with the single warning line it must produce.
        QTest::newRow("array") << QStringLiteral("[1]") << QStringLiteral("⚠️ AssemblyAI: Failed to parse JSON message");
        QTest::newRow("invalid") << QStringLiteral("{") << QStringLiteral("⚠️ AssemblyAI: Failed to parse JSON message");
        QTest::newRow("empty") << QString() << QStringLiteral("⚠️ AssemblyAI: Failed to parse JSON message");
        // The type is lowercase, so it does not count as "Begin"; the warning repeats the whole
        // frame.
        QTest::newRow("unknown type") << QStringLiteral(R"({"type":"begin"})")
                                      << QStringLiteral(R"(⚠️ AssemblyAI: Unknown message type: {"type":"begin"})");
    }
    void unreadableFramesAreSkipped()
    {
        QFETCH(QString, frame);
        QFETCH(QString, line);
        // The client never connects; frames go straight to handleTextMessage.
        ClientFixture fixture(QStringLiteral("ws://127.0.0.1:9/v3/ws"));
        DiagnosticCapture lines;
        fixture.client.handleTextMessage(frame);
        // Exactly one line is logged, and the frame changes no state and reaches no delegate
        // callback.
        QCOMPARE(lines.lines(), QStringList{line});
        QCOMPARE(fixture.client.connectionState(), AssemblyAIConnectionState::disconnected);
        QVERIFY(fixture.delegate.connected.isEmpty() && fixture.delegate.turns.isEmpty());
    }

    void anAddressToAnotherMachineInClearIsRefused()
    {
        ClientFixture fixture(QStringLiteral("ws://stt.example.com/v3/ws"));
        const auto outcome = TestTasks::run(fixture.client.connectToService());
        // The connect task fails with an AssemblyAIStreamingError, and the delegate gets the same
        // text.
        const auto error = outcome.error<AssemblyAIStreamingError>();
        QVERIFY(error);
        QCOMPARE(error->description(), QStringLiteral("Invalid WebSocket URL"));
        QCOMPARE(fixture.delegate.errors, QStringList{QStringLiteral("Invalid WebSocket URL")});
        QCOMPARE(fixture.client.connectionState(), AssemblyAIConnectionState::disconnected);
        QVERIFY(!fixture.webSocket.hasConnection());
    }

    void anAttemptStoppedDuringTheKeyFetchOpensNothing()
    {
        FakeStreamPeer peer;
        FakeDelay keyDelay;
        WebSocketClient webSocket;
        // Built without the fixture so the key fetcher can be held back on its own FakeDelay.
        AssemblyAIStreamingClient client(
            &webSocket,
            [&keyDelay]() -> QCoro::Task<QString> {
                co_await keyDelay.wait(std::chrono::seconds(1));
                co_return QStringLiteral("late-key");
            },
            peer.baseURL(), std::make_shared<FakeDelay>());
        auto connecting = client.connectToService();
        // The connect task is still waiting for the key.
        QVERIFY(!connecting.isReady());
        QVERIFY(TestTasks::run(client.disconnectFromService()).succeeded());
        // The key arrives only after the stop: the connect task still completes without error, but
        // opens no socket.
        keyDelay.elapse(); // the key arrives after the stop: no socket is made for it
        QVERIFY(TestTasks::run(std::move(connecting)).succeeded());
        QVERIFY(!webSocket.hasConnection());
    }
};

// The key request of the backend client.
class TranscriptionAPIServiceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fetchesTheKeyWithTheUsersToken()
    {
        FakeBackend backend;
        // Only this path and method get a reply; the reply carries both a key and an expiry.
        backend.setReply("GET", "/in-meeting-assistant/transcription/credentials",
                         FakeReply::json(200, QByteArray(R"({"api_key":"k-123","expires_in":300})")));
        FakeAuthorizationSource auth(QStringLiteral("Bearer access-1"));
        QNetworkAccessManager network;
        TranscriptionAPIService service(network, backend.baseURL());
        const auto outcome = TestTasks::run(service.fetchStreamingCredentials());
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value, QStringLiteral("k-123"));
        // The Authorization header sent to the backend is the exact string given to
        // FakeAuthorizationSource.
        QCOMPARE(backend.lastRequest().header("Authorization"), QByteArray("Bearer access-1"));
    }

    void withoutASignedInUserNothingIsSent()
    {
        FakeBackend backend;
        // With no authorization value the fetch fails with an exception and sends no request at
        // all.
        FakeAuthorizationSource auth(std::nullopt);
        QNetworkAccessManager network;
        TranscriptionAPIService service(network, backend.baseURL());
        const auto outcome = TestTasks::run(service.fetchStreamingCredentials());
        QVERIFY(outcome.exception);
        QVERIFY(backend.requests().isEmpty());
    }

    void aReplyThatDoesNotDecodeNeverShowsTheKey()
    {
        FakeBackend backend;
        backend.setReply("GET", "/in-meeting-assistant/transcription/credentials",
                         FakeReply::json(200, QByteArray(R"({"api_key":["secret-key-77"]})")));
        FakeAuthorizationSource auth(QStringLiteral("Bearer access-1"));
        QNetworkAccessManager network;
        TranscriptionAPIService service(network, backend.baseURL());
        DiagnosticCapture lines;
        const auto outcome = TestTasks::run(service.fetchStreamingCredentials());
        QVERIFY(outcome.exception);
        QVERIFY(!lines.lines().isEmpty());
        QVERIFY(!lines.lines().join('\n').contains(QStringLiteral("secret-key-77")));
    }
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Results are combined with OR, so a failure in either class makes the exit status nonzero;
    // each test object is destroyed before the next one runs.
    int status = 0;
    {
        StreamingClientTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    {
        TranscriptionAPIServiceTest test;
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_streaming_client.moc"
