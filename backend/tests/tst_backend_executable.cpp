/*
 * Starts the built backend program as a child process for each test, drives it over HTTP and
 * stream connections through the support helpers, then reads everything it wrote to check its
 * request log lines. BackendProcess waits for the program's first output line and takes the
 * listening address from it. An invalid address means the start failed, and firstLine then holds
 * what the program said. stop() ends the program and returns the rest of its output. The tests
 * check that no token, uploaded text or spoken word reaches the log, and cover stop signals, child
 * reader processes, leftover speech model folders, data kept across restarts, remote listening,
 * long paths, and options refused with exit code 2.
 */
#include "support/child_processes.h"
#include "support/http_client.h"
#include "support/knowledge_requests.h"
#include "support/multipart_body.h"
#include "support/raw_connection.h"
#include "support/sign_in_driver.h"
#include "support/speech_audio.h"
#include "support/stream_client.h"
#include "support/test_paths.h"
#include "support/test_pdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <algorithm>
#include <memory>
#include <vector>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The verbalo-backend program, started for one test and stopped with it.
class BackendProcess
{
public:
    // The constructor blocks until the program has written a whole line or has ended. Each wait
    // lasts up to 5 seconds, and the loop repeats while the program runs and no full line has
    // arrived.
    explicit BackendProcess(const QStringList &arguments,
                            const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        m_process.setProcessEnvironment(environment);
        m_process.start(TestPaths::backendExecutable(), arguments);
        while (!m_process.canReadLine() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(5000);
        // If the program ended before writing a line, this reads whatever partial output is left,
        // or nothing, so the match below fails.
        m_firstLine = QString::fromUtf8(m_process.readLine()).trimmed();
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^Verbalo backend listening on (http://127\\.0\\.0\\.1:\\d+)$"))
                .match(m_firstLine);
        if (match.hasMatch())
            m_address = QUrl(match.captured(1));
    }
    // The destructor stops the program, so a test that returns early from a failed check does not
    // leave it running.
    ~BackendProcess() { stop(); }

    QUrl address() const { return m_address; }
    QString firstLine() const { return m_firstLine; }
    qint64 processId() const { return m_process.processId(); }

    // Sends the signal and waits for the program to end; whether it ended by itself with code 0.
    bool stopsCleanlyOn(int signal)
    {
        ::kill(pid_t(m_process.processId()), signal);
        // NormalExit excludes an end caused by the signal itself, which QProcess reports as
        // CrashExit. The program must handle the signal and return 0 within 10 seconds.
        return m_process.waitForFinished(10'000) && m_process.exitStatus() == QProcess::NormalExit
            && m_process.exitCode() == 0;
    }

    // Stops the program and returns everything it wrote after the first line.
    QByteArray stop()
    {
        // The terminate step is skipped when the program has already ended, for example after
        // stopsCleanlyOn or an explicit kill. On Unix, terminate sends SIGTERM.
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
        // The first line was consumed by the constructor, so it is not included. Standard output
        // comes first, then standard error, so their relative order is lost.
        return m_process.readAllStandardOutput() + m_process.readAllStandardError();
    }

private:
    QProcess m_process;
    QString m_firstLine;
    QUrl m_address;
};

} // namespace

// The program itself: its options, its address line, its request log and its data directory.
class TestBackendExecutable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signInThroughTheProgramLeavesNoSecretInItsLog()
    {
        QTemporaryDir data;
        // Port 0 lets the program pick a free port, which it reports in the first line. The token
        // lifetime of 120 must come back as expires_in.
        BackendProcess backend({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                                data.path(), QStringLiteral("--access-token-lifetime"), QStringLiteral("120")});
        QVERIFY2(backend.address().isValid(), qPrintable(backend.firstLine()));

        HttpClient http(backend.address());
        SignInDriver driver(http);
        const SignInDriver::Authorization authorization =
            driver.authorize(QStringLiteral("alex.morgan@northwind-analytics.example"));
        const HttpReply signedIn = driver.exchange(authorization);
        QCOMPARE(signedIn.status, 200);
        QCOMPARE(signedIn.object().value(QLatin1String("expires_in")).toInt(), 120);
        const QString access = signedIn.object().value(QLatin1String("access_token")).toString();
        const QString refresh = signedIn.object().value(QLatin1String("refresh_token")).toString();
        // The refresh token from sign-in must be accepted once.
        QCOMPARE(driver.refresh(refresh).status, 200);
        // After the refresh, the access token issued at sign-in is expected to be refused with
        // 401, and that refusal must also appear in the log.
        QCOMPARE(http.get(QStringLiteral("/auth/verify?app_version=1.0.0"), access).status, 401);

        const QByteArray log = backend.stop();
        QVERIFY2(log.contains("POST /auth/login-url/google 200"), log.constData());
        // Either line counts, since the provider page may be reached by a GET or a POST that
        // answers with a redirect.
        QVERIFY(log.contains("GET /auth/provider/google 200") || log.contains("POST /auth/provider/google 302"));
        QVERIFY(log.contains("POST /auth/callback/google 200"));
        QVERIFY(log.contains("POST /auth/refresh 200"));
        QVERIFY(log.contains("GET /auth/verify 401"));
        for (const QString &secret : {access, refresh, authorization.code, authorization.verifier, authorization.state,
                                      authorization.loginId}) {
            // An empty string is contained in every log, so each secret is first checked to be
            // non-empty; otherwise the containment check would fail for the wrong reason.
            QVERIFY(!secret.isEmpty());
            QVERIFY2(!log.contains(secret.toUtf8()), "a secret reached the log");
        }
    }

    void knowledgeAndAnswersLeaveNoTextInTheLog()
    {
        QTemporaryDir data;
        BackendProcess backend(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data.path()});
        QVERIFY2(backend.address().isValid(), qPrintable(backend.firstLine()));
        HttpClient http(backend.address());
        const QString access =
            SignInDriver(http).signIn(QStringLiteral("alex.morgan@northwind-analytics.example")).accessToken;
        const KnowledgeRequests requests(http, access);

        // The file name, its content and the question use distinctive words, so any trace of them
        // in the log can be searched for.
        const QString fileName = QStringLiteral("zanzibar-rates.txt");
        const QString question = QStringLiteral("What do the Zanzibar rates say about quetzal pricing?");
        QCOMPARE(requests
                     .create(MultipartBody()
                                 .text(QStringLiteral("name"), QStringLiteral("Zanzibar rates"))
                                 .text(QStringLiteral("type"), QStringLiteral("file"))
                                 .file(fileName.toUtf8(), "Quetzal pricing is negotiated per island."))
                     .status,
                 200);
        // The upload returns before the file is indexed, so the answer is polled for up to 10
        // seconds until it quotes the file.
        QTRY_VERIFY_WITH_TIMEOUT(requests.answer(question).contains(QLatin1String("negotiated per island")), 10'000);
        const QJsonObject current{{QStringLiteral("speaker"), QStringLiteral("Others")},
                                  {QStringLiteral("text"), question},
                                  {QStringLiteral("timestamp"), QStringLiteral("2026-03-02T10:15:30.250Z")}};
        // The request id is an uppercase UUID without braces. The second request puts it in its
        // path, so that path's log line can be matched exactly.
        const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        QCOMPARE(http.send("POST", QStringLiteral("/in-meeting-assistant/answer/question-saving"),
                           QJsonDocument(QJsonObject{{QStringLiteral("request_id"), requestId},
                                                     {QStringLiteral("current_message"), current},
                                                     {QStringLiteral("transcription_message_history"), QJsonArray()}})
                               .toJson(),
                           HttpClient::bearer(access))
                     .status,
                 200);
        QCOMPARE(http.send("POST", QStringLiteral("/in-meeting-assistant/question-options/") + requestId,
                           QJsonDocument(QJsonArray{current}).toJson(), HttpClient::bearer(access))
                     .status,
                 200);

        const QByteArray log = backend.stop();
        QVERIFY2(log.contains("POST /knowledge-base 200"), log.constData());
        QVERIFY(log.contains("POST /in-meeting-assistant/answer/question-saving 200"));
        QVERIFY(log.contains("POST /in-meeting-assistant/question-options/" + requestId.toUtf8() + " 200"));
        // Lowercase forms are searched too, because the file name is lowercase while the question
        // is capitalised.
        for (const char *text : {"Zanzibar", "zanzibar", "Quetzal", "quetzal", "negotiated"})
            QVERIFY2(!log.contains(text), text);
    }

    void aSpeechStreamThroughTheProgramLeavesNoKeyOrWordInItsLog()
    {
        QTemporaryDir data;
        QFile script(data.filePath(QStringLiteral("turns.txt")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script file supplies the transcript the stream reports, here "Quarterly revenue grew
        // nicely".
        script.write("Quarterly revenue grew nicely\n");
        script.close();
        BackendProcess backend({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                                data.path(), QStringLiteral("--stt-script"), script.fileName()});
        QVERIFY2(backend.address().isValid(), qPrintable(backend.firstLine()));

        HttpClient http(backend.address());
        const QString access =
            SignInDriver(http).signIn(QStringLiteral("alex.morgan@northwind-analytics.example")).accessToken;
        const QString key = StreamClient::fetchKey(http, access);
        StreamClient stream(backend.address());
        stream.open(key);
        QVERIFY(stream.waitForBegin());
        // The spoken words sit between stretches of silence, so a turn begins and ends inside the
        // audio sent.
        stream.sendAudio(SpeechAudio::silence(200) + SpeechAudio::speak(QStringLiteral("quarterly revenue grew"))
                         + SpeechAudio::silence(1000));
        stream.terminate();
        QVERIFY(stream.waitForClose());
        // The final turn's transcript is the script's line with a full stop added, not the words
        // that were synthesised.
        QCOMPARE(stream.finalTurns().constFirst().value(QLatin1String("transcript")).toString(),
                 QStringLiteral("Quarterly revenue grew nicely."));

        const QByteArray log = backend.stop();
        QVERIFY2(log.contains("GET /in-meeting-assistant/transcription/credentials 200"), log.constData());
        // A 101 status means the stream connection was upgraded, and that request is logged.
        QVERIFY(log.contains("GET /v3/ws 101"));
        QVERIFY(!log.contains(key.toUtf8()));
        // The log is lowercased first, so the word is caught in any casing.
        QVERIFY(!log.toLower().contains("revenue"));
        QVERIFY(!log.contains("sample_rate"));
    }

    // A stop asked for by a signal ends the program as a normal end would: what was uploaded
    // and not yet indexed is read at the next start.
    void aStopSignalEndsTheProgramCleanly_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void aStopSignalEndsTheProgramCleanly()
    {
        QFETCH(int, signal);
        QTemporaryDir data;
        // Both runs use the same data directory, so the second start finds what the first one
        // stored.
        const QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                                    data.path()};
        QString access;
        {
            BackendProcess backend(arguments);
            QVERIFY2(backend.address().isValid(), qPrintable(backend.firstLine()));
            HttpClient http(backend.address());
            access = SignInDriver(http).signIn(QStringLiteral("alex.morgan@northwind-analytics.example")).accessToken;
            QCOMPARE(KnowledgeRequests(http, access)
                         .create(MultipartBody()
                                     .text(QStringLiteral("name"), QStringLiteral("Fleet"))
                                     .text(QStringLiteral("type"), QStringLiteral("file"))
                                     .file("fleet.txt", "The fleet has forty-two electric vans."))
                         .status,
                     200);
            // The upload has returned, and its indexing may still be pending when the signal
            // arrives.
            QVERIFY(backend.stopsCleanlyOn(signal));
        }
        // The backend from the first run has ended and was destroyed with its scope. The new run
        // must accept the earlier access token and answer from the earlier file once it is
        // indexed, polling for up to 10 seconds.
        BackendProcess again(arguments);
        QVERIFY2(again.address().isValid(), qPrintable(again.firstLine()));
        HttpClient http(again.address());
        const KnowledgeRequests requests(http, access);
        QTRY_VERIFY_WITH_TIMEOUT(requests.answer(QStringLiteral("How many electric vans does the fleet have?"))
                                     .contains(QLatin1String("forty-two")),
                                 10'000);
    }

    // The document readers end with the program, however it ends, also a check it paused (one
    // that gave way to another company's): none is left stopped, nor running on.
    void documentReadersEndWithTheProgram_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("stopped (SIGTERM)") << int(SIGTERM);
        QTest::newRow("crashed (SIGKILL)") << int(SIGKILL);
    }

    void documentReadersEndWithTheProgram()
    {
        QFETCH(int, signal);
        QTemporaryDir data;
        BackendProcess backend(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data.path()});
        QVERIFY2(backend.address().isValid(), qPrintable(backend.firstLine()));
        HttpClient http(backend.address());
        const auto port = quint16(backend.address().port());
        const QString northwind =
            SignInDriver(http).signIn(QStringLiteral("alex.morgan@northwind-analytics.example")).accessToken;
        const QString globex =
            SignInDriver(http).signIn(QStringLiteral("dana.reed@globex-industrial.example")).accessToken;
        // Files whose check takes long: a cross-reference table of 16 M entries.
        MultipartBody slow;
        slow.text(QStringLiteral("name"), QStringLiteral("Claims"))
            .text(QStringLiteral("type"), QStringLiteral("file"))
            .file("claims.pdf", claimedEntriesPdf(16'777'216));
        std::vector<std::unique_ptr<RawConnection>> uploads;
        for (const QString &token : {northwind, northwind, globex}) {
            uploads.push_back(std::make_unique<RawConnection>(port));
            uploads.back()->send(rawRequest(port, "POST", "/knowledge-base", token, slow.contentType(), slow.finish()));
        }
        // The readers run the same executable, so they are found among the program's children by
        // its file name.
        const QByteArray reader = QFileInfo(TestPaths::backendExecutable()).fileName().toLocal8Bit();
        // A child in state 'T' is stopped, which is how a paused check shows.
        const auto aReaderIsPaused = [&] {
            const QList<ChildProcess> readers = childrenOf(backend.processId(), reader);
            return std::any_of(readers.cbegin(), readers.cend(),
                               [](const ChildProcess &child) { return child.state == 'T'; });
        };
        QTRY_VERIFY(aReaderIsPaused());
        // The children are listed before the signal, since afterwards they may no longer show up
        // as children of the program.
        const QList<ChildProcess> left = childrenOf(backend.processId(), reader);

        ::kill(pid_t(backend.processId()), signal);
        // After SIGKILL, the program has already ended and stop only collects its output. After
        // SIGTERM, stop waits for it to end.
        backend.stop();
        // Each reader seen before the signal must end. QTRY_VERIFY2 polls, so the readers may take
        // a moment to go.
        for (const ChildProcess &child : left)
            QTRY_VERIFY2(hasEnded(child.pid),
                         qPrintable(QStringLiteral("reader %1 outlived the program").arg(child.pid)));
    }

    // A program killed outright leaves its speech models' folders behind (named after its
    // process): the next start removes them, also while the killed program's starter has not
    // waited for it yet, and leaves those of a program still running.
    void speechModelsOfAGoneProgramAreRemovedAtTheNextStart_data()
    {
        QTest::addColumn<bool>("waitedFor");
        QTest::newRow("its starter has waited for it") << true;
        QTest::newRow("its starter has not waited for it yet") << false;
    }

    void speechModelsOfAGoneProgramAreRemovedAtTheNextStart()
    {
        QFETCH(bool, waitedFor);
        QTemporaryDir data;
        QTemporaryDir temporary;
        // The forked child exits at once, giving the id of a program that is no longer running.
        const pid_t goneId = ::fork();
        if (goneId == 0)
            ::_exit(0);
        QVERIFY(goneId > 0);
        // The guard reaps the child when the test ends, covering the row where it is not waited
        // for. In the other row the child is already reaped and this waitpid just fails.
        const auto reap = qScopeGuard([goneId] { ::waitpid(goneId, nullptr, 0); });
        if (waitedFor) {
            // waitpid returns the child's id once it has collected it, which removes the process
            // entry.
            QCOMPARE(::waitpid(goneId, nullptr, 0), goneId);
        } else {
            // Ended, not waited for: the system keeps its entry, state Z.
            QVERIFY(QTest::qWaitFor(
                [goneId] {
                    QFile stat(QStringLiteral("/proc/%1/stat").arg(goneId));
                    // In /proc/<pid>/stat, the state letter follows the command name in
                    // parentheses. ") Z " marks an ended process whose entry remains until it is
                    // waited for.
                    return stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") Z ");
                },
                5000));
        }
        // Each folder is named from a process id and a suffix and gets an empty model file, like
        // those a program leaves behind.
        const auto modelFolder = [&temporary](qint64 processId, const char *suffix) {
            const QString folder = temporary.filePath(
                QStringLiteral("verbalo-speech-model-%1-%2").arg(processId).arg(QLatin1String(suffix)));
            QDir().mkpath(folder);
            QFile model(QDir(folder).filePath(QStringLiteral("sales.arpa")));
            model.open(QIODevice::WriteOnly);
            return folder;
        };
        const QString left = modelFolder(goneId, "Ab12Cd");
        // The test's own id stands for a program that is still running, so its folder must be
        // kept.
        const QString running = modelFolder(QCoreApplication::applicationPid(), "Ef34Gh");
        QVERIFY(QFile::exists(left));

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // TMPDIR points the program at the temporary directory where the folders were made.
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        BackendProcess backend(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data.path()}, environment);
        QVERIFY2(backend.address().isValid(), qPrintable(backend.firstLine()));
        // The check runs right after the address line, so the removal must happen before the
        // program starts listening.
        QVERIFY(!QFile::exists(left));
        QVERIFY(QFile::exists(QDir(running).filePath(QStringLiteral("sales.arpa"))));
    }

    void dataOutlivesARestartButNotFresh()
    {
        QTemporaryDir data;
        const QStringList arguments{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                                    data.path()};
        // is_new_user is true only when the account did not exist yet in the data directory.
        const auto signUp = [](const BackendProcess &backend) {
            HttpClient http(backend.address());
            return SignInDriver(http)
                .signIn(QStringLiteral("first.visit@prospect.example"))
                .reply.value(QLatin1String("is_new_user"))
                .toBool();
        };
        {
            BackendProcess first(arguments);
            QVERIFY(first.address().isValid());
            QCOMPARE(signUp(first), true);
        }
        {
            BackendProcess again(arguments);
            QVERIFY(again.address().isValid());
            QCOMPARE(signUp(again), false);
        }
        // With --fresh, the same data directory is expected to start without the earlier account.
        BackendProcess fresh(arguments + QStringList{QStringLiteral("--fresh")});
        QVERIFY(fresh.address().isValid());
        QCOMPARE(signUp(fresh), true);
    }

    void demoMeetingLeadPlacesTheNextMeeting()
    {
        QTemporaryDir data;
        // The times before and after start-up bound when the program placed the meeting.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        BackendProcess backend({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"),
                                data.path(), QStringLiteral("--demo-meeting-lead"), QStringLiteral("45")});
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QVERIFY2(backend.address().isValid(), qPrintable(backend.firstLine()));
        HttpClient http(backend.address());
        const QString access =
            SignInDriver(http).signIn(QStringLiteral("alex.morgan@northwind-analytics.example")).accessToken;

        int startingWithinTheLead = 0;
        for (const QJsonValue &event : http.get(QStringLiteral("/calendar/upcoming-meetings"), access).array()) {
            const qint64 start =
                QDateTime::fromString(event.toObject().value(QLatin1String("start_timestamp_utc")).toString(),
                                      Qt::ISODateWithMs)
                    .toMSecsSinceEpoch();
            // With a lead of 45, the accepted window runs from 44 seconds after the earliest
            // possible start to 45 seconds after the latest. Exactly one upcoming meeting must
            // start inside it.
            if (start >= before + 44000 && start <= after + 45000)
                ++startingWithinTheLead;
        }
        QCOMPARE(startingWithinTheLead, 1);
    }

    // Beyond loopback anyone who reaches the sign-in page can sign in as any account: it takes
    // an explicit option, and the program says so.
    void listeningBeyondLoopbackTakesConsentAndWarns()
    {
        QTemporaryDir data;
        // A plain QProcess is used here because BackendProcess only accepts a loopback address in
        // the first line.
        QProcess process;
        process.start(TestPaths::backendExecutable(),
                      {QStringLiteral("--host"), QStringLiteral("0.0.0.0"), QStringLiteral("--allow-remote"),
                       QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data.path()});
        QVERIFY(process.waitForReadyRead(5000));
        // The first chunk of output may not yet hold a whole line, so this waits up to 5 seconds
        // for one.
        QVERIFY(QTest::qWaitFor([&] { return process.canReadLine(); }, 5000));
        QVERIFY(process.readLine().startsWith("Verbalo backend listening on http://0.0.0.0:"));
        // The warning is read from standard error after the address line. It must name the host
        // and mention that any account can be used.
        const QByteArray warning = process.readAllStandardError();
        QVERIFY2(warning.contains("warning") && warning.contains("0.0.0.0") && warning.contains("any account"),
                 warning.constData());
        process.terminate();
        QVERIFY(process.waitForFinished(5000));
    }

    // A request's path reaches the log cut to a readable length.
    void longPathsAreCutInTheLog()
    {
        QTemporaryDir data;
        BackendProcess backend(
            {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), data.path()});
        QVERIFY(backend.address().isValid());
        HttpClient http(backend.address());
        // The path is 4001 characters long. Nothing serves it, so the answer is 404.
        const QString path = QStringLiteral("/") + QString(4000, QLatin1Char('p'));
        QCOMPARE(http.get(path).status, 404);
        const QByteArray log = backend.stop();
        const QList<QByteArray> lines = log.split('\n');
        const auto line =
            std::find_if(lines.begin(), lines.end(), [](const QByteArray &text) { return text.contains("pppp"); });
        QVERIFY(line != lines.end());
        // The log line for it must stay under 300 bytes and end the cut path with an ellipsis. The
        // ellipsis is encoded as UTF-8 to match the raw log bytes.
        QVERIFY2(line->size() < 300, line->constData());
        QVERIFY(line->contains(QStringLiteral("p…").toUtf8()));
        QVERIFY(line->contains(" 404 "));
    }

    void badOptionsStopWithAnError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port not a number") << QStringList{QStringLiteral("--port"), QStringLiteral("http")};
        QTest::newRow("port too large") << QStringList{QStringLiteral("--port"), QStringLiteral("70000")};
        QTest::newRow("host not an address") << QStringList{QStringLiteral("--host"), QStringLiteral("example.com")};
        QTest::newRow("every address, without consent")
            << QStringList{QStringLiteral("--host"), QStringLiteral("0.0.0.0")};
        QTest::newRow("network address, without consent")
            << QStringList{QStringLiteral("--host"), QStringLiteral("192.0.2.1")};
        QTest::newRow("zero lifetime") << QStringList{QStringLiteral("--access-token-lifetime"), QStringLiteral("0")};
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--verbose")};
        QTest::newRow("negative preparation delay")
            << QStringList{QStringLiteral("--meeting-prep-delay"), QStringLiteral("-1")};
        QTest::newRow("lead in words") << QStringList{QStringLiteral("--demo-meeting-lead"), QStringLiteral("soon")};
        // A day has 86,400 seconds, so 86,401 is one second beyond it.
        QTest::newRow("lead beyond a day")
            << QStringList{QStringLiteral("--demo-meeting-lead"), QStringLiteral("86401")};
        QTest::newRow("zero key lifetime")
            << QStringList{QStringLiteral("--transcription-key-lifetime"), QStringLiteral("0")};
        QTest::newRow("idle time-out not a number")
            << QStringList{QStringLiteral("--stt-idle-timeout"), QStringLiteral("soon")};
        QTest::newRow("no queued audio") << QStringList{QStringLiteral("--stt-max-queued-audio"), QStringLiteral("0")};
        QTest::newRow("less queued audio than the app's catch-up takes")
            << QStringList{QStringLiteral("--stt-max-queued-audio"), QStringLiteral("19")};
        QTest::newRow("more queued audio than the app keeps")
            << QStringList{QStringLiteral("--stt-max-queued-audio"), QStringLiteral("121")};
        QTest::newRow("missing turn script")
            << QStringList{QStringLiteral("--stt-script"), QStringLiteral("/nonexistent/turns.txt")};
    }

    // Each row adds a data directory so the check can show that a refused start writes nothing
    // there.
    void badOptionsStopWithAnError()
    {
        QFETCH(QStringList, arguments);
        QTemporaryDir data;
        QProcess process;
        process.start(TestPaths::backendExecutable(),
                      arguments + QStringList{QStringLiteral("--data-dir"), data.path()});
        // waitForFinished returns false if the program is still running after 5 seconds, for
        // example if it accepted the options and started listening.
        QVERIFY(process.waitForFinished(5000));
        // Exit code 2 marks a refused option. Standard error must explain the refusal, and the
        // data directory must still be empty.
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(!process.readAllStandardError().isEmpty());
        QVERIFY(QDir(data.path()).isEmpty());
    }
};

// Q_OBJECT in a .cpp file needs its generated moc output included at the end. QTEST_GUILESS_MAIN
// runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestBackendExecutable)
#include "tst_backend_executable.moc"
