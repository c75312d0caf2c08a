// The transcription chain against the local backend's speech-to-text service: real audio through
// the capture (a scripted sound server), real turn detection, scripted turn texts; and the faults
// of a real server (a refused key and a session that never begins, each recorded as in an outage,
// a close mid-session, a crash).

#include "meeting_on_backend.h"
#include "support/diagnostic_capture.h"
#include "support/http_client.h"
#include "support/local_backend.h"
#include "support/sign_in_driver.h"
#include "support/speech_audio.h"
#include "support/task_runner.h"
#include "support/speech_player.h"
#include "support/test_backend.h"

#include <QTemporaryFile>
#include <QTest>

namespace {

// The two turn texts, in the order they are spoken. They are written lowercase and without periods
// because `words()` only lowercases and strips '.', so a script line with capitals or commas would
// never match a transcript.
const QStringList kScript{QStringLiteral("we can offer a discount on the annual plan"),
                          QStringLiteral("please send me the updated proposal with the new prices by friday")};

// Turns transcript text back into script form. For example, "Please send me the updated proposal
// with the new prices by friday." becomes the second script line, while other punctuation stays
// and would fail the comparison.
QString words(const QString &text)
{
    QString plain = text.toLower();
    plain.remove(QLatin1Char('.'));
    return plain;
}

} // namespace

class LiveTranscriptionTest : public QObject
{
    Q_OBJECT

    QTemporaryFile m_script;

    // Each test that needs scripted turns gets a fresh backend that reads them from the shared
    // temporary file. It relies on `initTestCase` having opened that file first, because a
    // `QTemporaryFile` gets its name only on open.
    std::unique_ptr<TestBackend> scriptedBackend()
    {
        return std::make_unique<TestBackend>([this](BackendOptions &options) { options.stream.scriptFile = m_script.fileName(); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_script.open());
        // One turn per line: the first line answers the first stretch of speech, the second line
        // the next.
        m_script.write(kScript.join(QLatin1Char('\n')).toUtf8());
        // Flushed and left open, so the backend, which reads the file by name, sees the text while
        // the file still exists.
        m_script.flush();
    }

    // Both sides of a meeting, traced from captured audio through turn detection to the
    // transcript, the sink and the final stop.
    void othersThenYouWithTheLastWordsBeforeTheStop()
    {
        auto backend = scriptedBackend();
        const QString token = backend->signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        QVERIFY(!token.isEmpty());
        // The audio is synthesised from the same texts the backend will return, and trimmed so
        // that only the played silences decide where turns end.
        const QByteArray others = SpeechAudio::trimmed(SpeechAudio::speak(kScript.at(0)));
        const QByteArray you = SpeechAudio::trimmed(SpeechAudio::speak(kScript.at(1)));
        QVERIFY(!others.isEmpty() && !you.isEmpty());

        Meeting meeting(backend->http().base(), token, {});
        QVERIFY(TestTasks::run(meeting.viewModel->startTranscription()).succeeded());
        QVERIFY2(meeting.viewModel->isRecording(), qPrintable(meeting.viewModel->errorMessage().value_or(QString())));
        QVERIFY(meeting.soundServer->isStarted());

        // The other side speaks, a pause, then the user speaks until the meeting stops.
        SpeechPlayer player(*meeting.soundServer, {{AudioStreamKind::systemAudio, SpeechAudio::silence(300) + others},
                                             {AudioStreamKind::systemAudio, SpeechAudio::silence(1500)},
                                             {AudioStreamKind::microphone, you}});
        // The 1.5 s of silence after the other side closes its turn. The user's speech ends with
        // no silence, so that turn is still open when the player finishes.
        QVERIFY(QTest::qWaitFor([&] { return player.isDone(); }, 30000));
        QCOMPARE(meeting.viewModel->transcript().size(), 1);
        // Stopping must finish the open turn; the second segment may arrive only after the stop
        // task has completed, hence the wait that follows.
        QVERIFY(TestTasks::run(meeting.viewModel->stopTranscription()).succeeded());
        QVERIFY(QTest::qWaitFor([&] { return meeting.viewModel->transcript().size() == 2; }));

        const QList<TranscriptSegment> &transcript = meeting.viewModel->transcript();
        QCOMPARE(transcript.at(0).speaker, QStringLiteral("Others"));
        QCOMPARE(words(transcript.at(0).text), kScript.at(0));
        QCOMPARE(transcript.at(1).speaker, QStringLiteral("You"));
        QCOMPARE(words(transcript.at(1).text), kScript.at(1));
        // Only the text finished by the stop carries the closing period; `words()` hides it from
        // the comparison above.
        QVERIFY(transcript.at(1).text.endsWith(QLatin1Char('.')));
        QVERIFY(!transcript.at(0).isPartial && transcript.at(1).endOfTurn);
        // Two updates, one per finished turn, and the last one holds the whole transcript.
        QCOMPARE(meeting.sink->updates.size(), 2);
        QCOMPARE(meeting.sink->updates.last(), transcript);
        QCOMPARE(meeting.viewModel->connectionStatus(), QStringLiteral("Disconnected"));
        QVERIFY(!meeting.soundServer->isStarted());
    }

    // Two ways a stream never begins: a key the service refuses (close code 4001), and a service
    // that cannot load its model (close code 1011).
    void aSessionThatNeverBeginsRecordsAsInAnOutage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("closeLine");
        QTest::newRow("key refused") << QStringLiteral("key")
                                     << QStringLiteral("🔌 AssemblyAI: Disconnected - code: 4001, reason: Unknown transcription key");
        QTest::newRow("no recogniser, no Begin") << QStringLiteral("model")
                                                 << QStringLiteral("🔌 AssemblyAI: Disconnected - code: 1011");
    }
    void aSessionThatNeverBeginsRecordsAsInAnOutage()
    {
        QFETCH(QString, fault);
        QFETCH(QString, closeLine);
        TestBackend backend([&](BackendOptions &options) {
            // A model directory that cannot exist, so the service has no recogniser and closes
            // without sending a Begin.
            if (fault == QLatin1String("model"))
                options.stream.modelDirectory = QStringLiteral("/nonexistent/model");
        });
        const QString token = backend.signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        // Left empty in the "model" row, so only the "key" row replaces how the key is fetched.
        TranscriptionAPIService::KeyFetcher unknownKey;
        if (fault == QLatin1String("key"))
            unknownKey = []() -> QCoro::Task<QString> { co_return QStringLiteral("not-a-key-of-this-service"); };
        // The 20-second wait and the back-off, shortened.
        Meeting meeting(backend.http().base(), token,
                        {.connectTimeout = std::chrono::milliseconds(3000),
                         .fetchKey = unknownKey,
                         .streamReconnect = {std::chrono::milliseconds(100), std::chrono::milliseconds(200)}});
        DiagnosticCapture lines;
        QVERIFY(TestTasks::run(meeting.viewModel->startTranscription()).succeeded());
        // The close line is already logged by the time `startTranscription` completes, even though
        // the start itself succeeds.
        QVERIFY2(lines.lines().join('\n').contains(closeLine), qPrintable(lines.lines().join('\n')));
        // Recorded as in an outage: the capture runs, the failure shows, the stream is tried again.
        QCOMPARE(meeting.viewModel->errorMessage(), std::optional(QStringLiteral("Failed to connect to transcription service.")));
        QVERIFY(meeting.viewModel->isRecording());
        QCOMPARE(meeting.viewModel->connectionStatus(), QStringLiteral("Disconnected"));
        QVERIFY(meeting.soundServer->isStarted());
        // A second close line proves the stream was opened again after the 100–200 ms back-off.
        QVERIFY2(QTest::qWaitFor([&] { return lines.lines().filter(closeLine).size() >= 2; }, 15000),
                 qPrintable(lines.lines().join('\n')));
        // What is captured meanwhile is kept for the stream to come.
        SpeechPlayer player(*meeting.soundServer, {{AudioStreamKind::systemAudio, SpeechAudio::silence(500)}});
        QVERIFY(QTest::qWaitFor([&] { return player.isDone(); }, 10000));
        // Audio captured while no stream is open is buffered rather than discarded.
        QVERIFY(QTest::qWaitFor([&] { return meeting.viewModel->hasKeptAudio(); }, 5000));
        // A zero wait, so the stop does not hold out for kept audio that no stream will take.
        QVERIFY(TestTasks::run(meeting.viewModel->stopTranscription(std::chrono::milliseconds(0))).succeeded());
        QVERIFY(!meeting.soundServer->isStarted());
    }

    void aCloseMidSessionIsShown()
    {
        auto backend = scriptedBackend();
        const QString token = backend->signIn().signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        Meeting meeting(backend->http().base(), token, {});
        QVERIFY(TestTasks::run(meeting.viewModel->startTranscription()).succeeded());
        QVERIFY(meeting.viewModel->isRecording());
        // Capture begins only after the start, so just the lines from the close onward are
        // checked.
        DiagnosticCapture lines;
        // Nothing is played: the service closes the silent stream once its idle time has passed.
        backend->clock().advance((StreamOptions::kDefaultIdleTimeout + 1) * 1000);
        QVERIFY(QTest::qWaitFor([&] { return meeting.viewModel->connectionStatus() == QLatin1String("Disconnected"); }));
        QCOMPARE(meeting.viewModel->errorMessage(),
                 std::optional(QStringLiteral("The connection to the transcription service was lost.")));
        QVERIFY(lines.lines().join('\n').contains(QStringLiteral("code: 4030")));
        QVERIFY(TestTasks::run(meeting.viewModel->stopTranscription()).succeeded());
        QVERIFY(!meeting.soundServer->isStarted());
    }

    void aServerThatDiesIsShown()
    {
        // A real backend process, so that `kill()` ends its sockets the way a crash would, rather
        // than with a clean close frame.
        LocalBackend server({QStringLiteral("--stt-script"), m_script.fileName()});
        // An empty URL means the process never started serving; its output is shown to explain
        // why.
        QVERIFY2(!server.url().isEmpty(), server.output().constData());
        HttpClient http{QUrl(server.url())};
        SignInDriver signIn(http);
        const QString token = signIn.signIn(QString::fromLatin1(TestBackend::kAdmin)).accessToken;
        QVERIFY(!token.isEmpty());
        Meeting meeting(QUrl(server.url()), token, {});
        QVERIFY(TestTasks::run(meeting.viewModel->startTranscription()).succeeded());
        QVERIFY(meeting.viewModel->isRecording());

        server.kill();
        QVERIFY(QTest::qWaitFor([&] { return meeting.viewModel->connectionStatus() == QLatin1String("Disconnected"); }));
        QCOMPARE(meeting.viewModel->errorMessage(),
                 std::optional(QStringLiteral("The connection to the transcription service was lost.")));
        // Stopping after the server is gone must still complete successfully.
        QVERIFY(TestTasks::run(meeting.viewModel->stopTranscription()).succeeded());
    }
};

// Runs under a `QCoreApplication`, with no GUI. The `.moc` include that follows is needed because
// the `Q_OBJECT` class is declared in this source file.
QTEST_GUILESS_MAIN(LiveTranscriptionTest)
#include "tst_live_transcription.moc"
