/*
 * Tests the single-instance hand-over. A first SingleInstance listens on a local socket in a
 * runtime directory. Later starts of the app executable, or plain socket clients, send it
 * newline-ended addresses, which it emits through urlsReceived. Each test makes its own temporary
 * directory, starts an instance there and records urlsReceived with a QSignalSpy. Child processes
 * get XDG_RUNTIME_DIR pointed at that directory. The other cases cover malformed and oversized
 * messages, unsafe runtime folders, long paths, running out of descriptors, idle peers and the
 * per-peer connection cap.
 */
#include "app/hand_over.h"
#include "app/local_socket_client.h"
#include "app/single_instance.h"
#include "support/diagnostic_capture.h"
#include "support/environment_override.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

// A Qt Test object: QTEST_MAIN runs each private slot as a test, and each slot ending in _data
// supplies the rows for the slot of the same name.
class SingleInstanceTest : public QObject
{
    Q_OBJECT

private:
    // Starts the app as a later start would be, with its runtime directory at `directory`.
    static int runSecondStart(const QString &directory, const QStringList &arguments,
                              QProcessEnvironment environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        // Only the runtime directory is changed, and the rest of the given environment passes
        // through, so a caller can also remove display variables.
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), directory);
        process.setProcessEnvironment(environment);
        process.start(TestPaths::appExecutable(), arguments);
        // The running instance answers from this process's event loop.
        if (!QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 20000))
            process.kill();
        // A child that crashed or was killed after 20 seconds gives -1, which no test expects, so
        // a hang shows up as a failed comparison.
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }

    // Closing right after the write marks the end of the message; as the rows of
    // messagesFromLaterStarts check, a message without a closing newline is dropped.
    static void send(const QString &socketPath, const QByteArray &message)
    {
        QLocalSocket socket;
        socket.connectToServer(socketPath);
        QVERIFY(socket.waitForConnected(5000));
        socket.write(message);
        socket.disconnectFromServer();
        // disconnectFromServer can finish at once when nothing is left to write, and waiting on a
        // socket that is already unconnected would fail the QVERIFY.
        if (socket.state() != QLocalSocket::UnconnectedState)
            QVERIFY(socket.waitForDisconnected(5000));
    }

private Q_SLOTS:
    void urlsFromArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("urls");
        // clang-format off
        QTest::newRow("none") << QStringList{"verbalo"} << QStringList();
        // Qt options before the first separator are ignored, and everything after it is kept as an
        // address, even a second "--".
        QTest::newRow("after the separator") << QStringList{"verbalo", "-platform", "offscreen", "--", "verbalo://oauth?code=a", "--"} << QStringList{"verbalo://oauth?code=a", "--"};
        // clang-format on
    }

    void urlsFromArguments()
    {
        QFETCH(QStringList, arguments);
        // QTEST compares the result with the "urls" column of the current row.
        QTEST(SingleInstance::urlsFromArguments(arguments), "urls");
    }

    void laterStartHandsOverItsUrlsAndQuits()
    {
        QTemporaryDir directory;
        // What an instance that crashed leaves behind: a lock of a process that is gone, a socket file.
        QFile lock(directory.filePath(QStringLiteral("com.verbalo.macos-meeting-app.lock")));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write("4194000\nverbalo\n\n");
        lock.close();
        QFile socketFile(directory.filePath(QStringLiteral("com.verbalo.macos-meeting-app.socket")));
        QVERIFY(socketFile.open(QIODevice::WriteOnly));
        socketFile.close();

        // A lock naming a process that is gone, plus a leftover socket file, must not stop this
        // instance from starting as Running.
        SingleInstance instance(directory.path());
        QCOMPARE(instance.start({}), SingleInstance::Role::Running);
        // The socket must give group and others neither read nor write.
        QCOMPARE(QFileInfo(instance.socketPath()).permissions()
                     & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
        QSignalSpy received(&instance, &SingleInstance::urlsReceived);

        // An upper-case scheme and a percent escape must arrive unchanged, character for
        // character.
        const QStringList urls{QStringLiteral("VERBALO://OAuth/callback?code=A%20b&state=S"),
                               QStringLiteral("https://x.test/")};
        // Exit code 0 means the child handed its addresses over and quit.
        QCOMPARE(runSecondStart(directory.path(), QStringList{QStringLiteral("--")} + urls), 0);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), urls);

        // A later start with no addresses still hands over, and the instance emits an empty list.
        QCOMPARE(runSecondStart(directory.path(), {}), 0);
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(1).at(0).toStringList(), QStringList());
    }

    // A later start is over before it would open the display: it hands over where no display
    // can be opened at all.
    void laterStartNeedsNoDisplay()
    {
        QTemporaryDir directory;
        SingleInstance instance(directory.path());
        QCOMPARE(instance.start({}), SingleInstance::Role::Running);
        QSignalSpy received(&instance, &SingleInstance::urlsReceived);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
        // A display that the test does not expect to exist, with xcb forced: a child that tried to
        // open it would fail instead of exiting with 0.
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":9999"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        const QStringList urls{QStringLiteral("verbalo://oauth/callback?code=c&state=s")};
        QCOMPARE(runSecondStart(directory.path(), QStringList{QStringLiteral("--")} + urls, environment), 0);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), urls);
    }

    void messagesFromLaterStarts_data()
    {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("urls"); // "-" when the message is dropped
        QTest::newRow("two addresses") << QByteArray("a\nb\n") << QStringList{"a", "b"};
        QTest::newRow("cut off before its end") << QByteArray("verbalo://oauth?code=c") << QStringList{"-"};
        // Counting the newline, kMaxMessageBytes + 1 bytes are dropped and kMaxMessageBytes bytes
        // are the most that are kept; with a limit of 8, for example, nine a's plus a newline are
        // dropped and seven plus a newline are kept.
        QTest::newRow("too long") << QByteArray(SingleInstance::kMaxMessageBytes, 'a') + '\n' << QStringList{"-"};
        QTest::newRow("longest accepted") << QByteArray(SingleInstance::kMaxMessageBytes - 1, 'a') + '\n'
                                          << QStringList{QString(SingleInstance::kMaxMessageBytes - 1, u'a')};
    }

    void messagesFromLaterStarts()
    {
        QFETCH(QByteArray, message);
        QFETCH(QStringList, urls);
        QTemporaryDir directory;
        SingleInstance instance(directory.path());
        QCOMPARE(instance.start({}), SingleInstance::Role::Running);
        QSignalSpy received(&instance, &SingleInstance::urlsReceived);
        send(instance.socketPath(), message);
        // A well-formed message after it shows that the first one has been dealt with.
        send(instance.socketPath(), QByteArray("last\n"));
        QTRY_VERIFY(!received.isEmpty() && received.last().at(0).toStringList() == QStringList{"last"});
        // When the first message is dropped, only "last" arrives; otherwise the first message's
        // list arrives before it.
        if (urls == QStringList{"-"}) {
            QCOMPARE(received.size(), 1);
        } else {
            QCOMPARE(received.size(), 2);
            QCOMPARE(received.at(0).at(0).toStringList(), urls);
        }
    }

    void unreachableInstanceIsReported()
    {
        QTemporaryDir directory;
        SingleInstance running(directory.path());
        QCOMPARE(running.start({}), SingleInstance::Role::Running);
        // The instance still holds the lock but no longer has a file to connect to, so a later
        // start sees an instance it cannot reach.
        QFile::remove(running.socketPath());
        // The short hand-over timeout keeps the failing attempt quick, and start must report
        // HandOverFailed instead of Running.
        SingleInstance later(directory.path(), SingleInstance::Timeouts{.handOver = 100ms});
        QCOMPARE(later.start({QStringLiteral("verbalo://oauth?code=c&state=s")}), SingleInstance::Role::HandOverFailed);
    }

    // The sign-in callback carries a one-time code: a socket another user put where the instance
    // would listen (in a runtime folder others may write to) gets nothing from a later start.
    void aListenerOfAnotherUserGetsNothing()
    {
        if (::getuid() != 0)
            QSKIP("listening as another user needs root");
        QTemporaryDir directory;
        // The folder is opened to everyone so that the unprivileged child can bind its socket
        // there.
        QVERIFY(::chmod(QFile::encodeName(directory.path()).constData(), 0777) == 0);
        const std::string path = HandOver::socketPath(QFile::encodeName(directory.path()).toStdString());
        // ready tells the parent that the child is listening; heard carries the child's read count
        // back.
        int ready[2];
        int heard[2];
        QVERIFY(::pipe(ready) == 0 && ::pipe(heard) == 0);
        const pid_t other = ::fork();
        if (other == 0) {
            // Another user's process: listens, takes one connection and reports how much came.
            if (::setuid(65534) != 0)
                ::_exit(1);
            const ReachableSocketPath reachable(path);
            const sockaddr_un address = reachable.address();
            const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(listening, reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0
                || ::listen(listening, 4) != 0 || ::write(ready[1], "1", 1) != 1)
                ::_exit(2);
            const int connection = ::accept(listening, nullptr, nullptr);
            char buffer[256];
            // read returns 0 when the peer closes without writing anything.
            const ssize_t received = ::read(connection, buffer, sizeof(buffer));
            ::_exit(::write(heard[1], &received, sizeof(received)) == sizeof(received) ? 0 : 3);
        }
        char byte = 0;
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        // sendToLocalSocket must refuse this listener and report failure before its deadline, two
        // seconds from now.
        QVERIFY(
            !sendToLocalSocket(path, "verbalo://oauth?code=secret&state=s\n", std::chrono::steady_clock::now() + 2s));
        ssize_t received = -1;
        QCOMPARE(::read(heard[0], &received, sizeof(received)), ssize_t(sizeof(received)));
        // Zero bytes: the connection closed with nothing written to it.
        QCOMPARE(received, ssize_t(0));
        int status = 0;
        // Exit status 0 only if the child bound, listened and reported back; 1, 2 and 3 each mark
        // the step that failed.
        QCOMPARE(::waitpid(other, &status, 0), other);
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        for (const int descriptor : {ready[0], ready[1], heard[0], heard[1]})
            ::close(descriptor);
    }

    // What a user starts looks for the app beside itself, then in libexec; without it, it says so.
    void aStartWithoutTheAppSaysSo()
    {
        QTemporaryDir directory;
        const QString starter = directory.filePath(QStringLiteral("verbalo"));
        // A copy of the app alone in a fresh folder, with no app beside it to start.
        QVERIFY(QFile::copy(TestPaths::appExecutable(), starter));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), directory.path());
        process.setProcessEnvironment(environment);
        process.start(starter, {QStringLiteral("--"), QStringLiteral("verbalo://oauth?code=c")});
        QVERIFY(process.waitForFinished(10000));
        // The test expects exit code 127 and a message on standard error, rather than a silent
        // failure.
        QCOMPARE(process.exitCode(), 127);
        QVERIFY2(process.readAllStandardError().contains("cannot start verbalo-app"), "no message");
    }

    // Where the session sets no runtime directory, the app and what a user starts agree on a
    // folder of the user's alone in the temporary directory: a later start hands over there by
    // itself (this starter has no app beside it to fall back on).
    void aSessionWithoutRuntimeDirectoryStillHandsOver()
    {
        QTemporaryDir temporary;
        // For the override's lifetime XDG_RUNTIME_DIR is unset and TMPDIR points at a fresh
        // folder.
        const EnvironmentOverride noRuntimeDirectory({{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", temporary.path()}});
        SingleInstance instance;
        QCOMPARE(instance.start({}), SingleInstance::Role::Running);
        const QFileInfo folder(QFileInfo(instance.socketPath()).path());
        // The fallback folder's name ends in the numeric user id, so users who share a temporary
        // directory get different folders.
        QCOMPARE(folder.absoluteFilePath(), temporary.filePath(QStringLiteral("verbalo-runtime-%1").arg(::getuid())));
        // Group and others must have no permission bits at all on that folder.
        QCOMPARE(folder.permissions()
                     & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                        | QFile::ExeOther),
                 QFile::Permissions());
        QSignalSpy received(&instance, &SingleInstance::urlsReceived);

        QTemporaryDir starterFolder;
        const QString starter = starterFolder.filePath(QStringLiteral("verbalo"));
        QVERIFY(QFile::copy(TestPaths::appExecutable(), starter));
        QProcess process;
        // The environment is read after the override, so the child also lacks XDG_RUNTIME_DIR and
        // looks in the same fallback folder.
        process.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        process.start(starter, {QStringLiteral("--"), QStringLiteral("verbalo://oauth?code=c")});
        QVERIFY(QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, 10000));
        // With no app beside this starter, exit code 0 shows that it handed over by itself; on
        // failure its standard error becomes the message.
        QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList{"verbalo://oauth?code=c"});
    }

    // A folder in that place that others may open, or a link, is not taken for the user's own.
    void aRuntimeFolderOthersCanReachIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open to others") << QStringLiteral("open");
        QTest::newRow("a link to a private folder") << QStringLiteral("link");
    }

    void aRuntimeFolderOthersCanReachIsRefused()
    {
        QFETCH(QString, kind);
        QTemporaryDir temporary;
        const EnvironmentOverride noRuntimeDirectory({{"XDG_RUNTIME_DIR", std::nullopt}, {"TMPDIR", temporary.path()}});
        // This is the path the fallback would use, taken in advance in each of the two unsafe
        // forms.
        const QString folder = temporary.filePath(QStringLiteral("verbalo-runtime-%1").arg(::getuid()));
        if (kind == QLatin1String("open")) {
            QVERIFY(QDir().mkdir(folder));
            QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
        } else {
            const QString target = temporary.filePath(QStringLiteral("elsewhere"));
            QVERIFY(QDir().mkdir(target));
            QVERIFY(::chmod(QFile::encodeName(target).constData(), 0700) == 0);
            // The link points at a folder that has the right permissions, yet it must still be
            // refused because the path is a link.
            QVERIFY(QFile::link(target, folder));
        }
        // runtimeDirectory finds no usable folder in either case.
        QCOMPARE(HandOver::runtimeDirectory(), std::nullopt);

        // Capturing starts before start() so that its warning is caught.
        DiagnosticCapture diagnostics;
        SingleInstance instance;
        // Refusing the folder does not stop the app from starting; it only logs the warning
        // checked next.
        QCOMPARE(instance.start({}), SingleInstance::Role::Running);
        QVERIFY(diagnostics.contains(
            QStringLiteral("⚠️ SingleInstance: no private runtime folder, later starts open another window")));
    }

    // Socket addresses hold 107 bytes; the runtime directory may be longer.
    void longRuntimeDirectory()
    {
        QTemporaryDir base;
        // A 120-character name alone makes the path longer than a socket address can hold, yet the
        // socket must still exist and accept a hand-over.
        const QString directory = base.filePath(QString(120, u'd'));
        QVERIFY(QDir().mkpath(directory));
        // As the session makes it: the user's alone.
        QVERIFY(QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        SingleInstance instance(directory);
        QCOMPARE(instance.start({}), SingleInstance::Role::Running);
        QVERIFY(QFileInfo(instance.socketPath()).exists());
        QSignalSpy received(&instance, &SingleInstance::urlsReceived);
        QCOMPARE(runSecondStart(directory, {QStringLiteral("--"), QStringLiteral("verbalo://oauth?code=c")}), 0);
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList{"verbalo://oauth?code=c"});
    }

    void keepsListeningWhenDescriptorsRunOut()
    {
        QTemporaryDir directory;
        SingleInstance instance(directory.path());
        QCOMPARE(instance.start({}), SingleInstance::Role::Running);
        QSignalSpy received(&instance, &SingleInstance::urlsReceived);
        DiagnosticCapture diagnostics;

        // Use up every descriptor but one, which the connecting side takes.
        rlimit limits{};
        QCOMPARE(::getrlimit(RLIMIT_NOFILE, &limits), 0);
        const rlimit original = limits;
        // The soft limit is capped at 1024 so the dup loop below stays short even where the limit
        // is much higher.
        limits.rlim_cur = qMin<rlim_t>(limits.rlim_cur, 1024);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &limits), 0);
        QFile anything(QStringLiteral("/dev/null"));
        QVERIFY(anything.open(QIODevice::ReadOnly));
        QList<int> taken;
        while (true) {
            // dup fails once every descriptor allowed by the soft limit is in use.
            const int descriptor = ::dup(anything.handle());
            if (descriptor < 0)
                break;
            taken.append(descriptor);
        }
        QVERIFY(!taken.isEmpty());
        ::close(taken.takeLast());
        QLocalSocket starved;
        starved.connectToServer(instance.socketPath());
        // The instance must log the shortage and keep going instead of stopping or spinning
        // silently.
        QTRY_VERIFY(diagnostics.lines().join(u'\n').contains(QStringLiteral("out of file descriptors")));
        // The descriptors and the original limit are given back before checking that the listener
        // still works.
        for (int descriptor : std::as_const(taken))
            ::close(descriptor);
        QCOMPARE(::setrlimit(RLIMIT_NOFILE, &original), 0);

        send(instance.socketPath(), QByteArray("after\n"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList{"after"});
    }

    void idlePeersAreDropped()
    {
        QTemporaryDir directory;
        // With a 1 ms idle limit, a connection that sends nothing is dropped almost at once.
        SingleInstance instance(directory.path(), SingleInstance::Timeouts{.idle = 1ms});
        QCOMPARE(instance.start({}), SingleInstance::Role::Running);
        QSignalSpy received(&instance, &SingleInstance::urlsReceived);
        QLocalSocket silent;
        silent.connectToServer(instance.socketPath());
        QVERIFY(silent.waitForConnected(5000));
        // The instance closes the silent connection from its side.
        QTRY_COMPARE(silent.state(), QLocalSocket::UnconnectedState);
        // Being dropped is not a later start asking for the window.
        send(instance.socketPath(), QByteArray("next\n"));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), QStringList{"next"});
    }

    void connectionsPerPeerAreCapped()
    {
        QTemporaryDir directory;
        SingleInstance instance(directory.path());
        QCOMPARE(instance.start({}), SingleInstance::Role::Running);
        QSignalSpy received(&instance, &SingleInstance::urlsReceived);
        std::vector<std::unique_ptr<QLocalSocket>> held;
        // One more connection than the cap is opened, all from this process, so they all count as
        // one peer.
        for (int i = 0; i <= SingleInstance::kMaxConnectionsPerPeer; ++i) {
            held.push_back(std::make_unique<QLocalSocket>());
            held.back()->connectToServer(instance.socketPath());
            QVERIFY(held.back()->waitForConnected(5000));
        }
        // Only the connection over the cap is closed; the earlier ones stay open.
        QTRY_COMPARE(held.back()->state(), QLocalSocket::UnconnectedState);
        for (int i = 0; i < SingleInstance::kMaxConnectionsPerPeer; ++i)
            QCOMPARE(held[size_t(i)]->state(), QLocalSocket::ConnectedState);

        // A connection that ends makes room for the next one.
        held.front()->write("first\n");
        // Ending a held connection frees its slot, and the fresh connection in send() must then be
        // accepted.
        held.front()->disconnectFromServer();
        QTRY_COMPARE(received.size(), 1);
        send(instance.socketPath(), QByteArray("again\n"));
        QTRY_COMPARE(received.size(), 2);
        QCOMPARE(received.at(1).at(0).toStringList(), QStringList{"again"});
    }
};

// QTEST_MAIN supplies main() for the test object; the moc include below is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
