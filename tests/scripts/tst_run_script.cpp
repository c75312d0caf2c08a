/*
 * Tests the helper functions of scripts/run-helpers.sh by sourcing the script in bash, calling one
 * function with arguments, and checking its exit code, output, error output and the files it
 * leaves. Every call goes through runHelper, which keeps this process's event loop turning so that
 * sockets served here can answer the script while it runs. Stub programs record the arguments they
 * were started with into the file named by VERBALO_STUB_OUTPUT, and contents reads that file back.
 * Each test works inside its own QTemporaryDir, and the environment points the user data folders
 * there.
 */
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QString helpersScript()
{
    // Each bash run sources this script before it makes its call.
    return TestPaths::sourceDir() + QStringLiteral("/scripts/run-helpers.sh");
}
// The percent escape and the plus sign must reach the started program as written, so matching it
// proves that no opener decoded or split the address.
const QString kCallback = QStringLiteral("verbalo://oauth/callback?code=a%2Fb&state=s+t");

struct Outcome
{
    // Stays -1 when bash did not exit normally, for example after the 20-second kill in runHelper.
    int exitCode = -1;
    QString output;
    QString errors;
};

// Runs a function of scripts/run-helpers.sh in bash, with the arguments given, while this
// process goes on serving its own sockets.
Outcome runHelper(const QString &call, const QStringList &arguments,
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess bash;
    bash.setProcessEnvironment(environment);
    // With "bash -c", the word after the command becomes $0, which names the sourced script, and
    // the remaining arguments become $1 and onwards, so the call can pass them on with "$@".
    bash.start(QStringLiteral("bash"),
               QStringList{QStringLiteral("-c"), QStringLiteral("source \"$0\"; ") + call, helpersScript()}
                   + arguments);
    // qWaitFor spins the event loop while it waits, so a QTcpServer in this process can still
    // answer the script's probes. A blocking waitForFinished here would stall those servers, and
    // the script would see them as hung.
    if (!QTest::qWaitFor([&] { return bash.state() == QProcess::NotRunning; }, 20000))
        bash.kill();
    // After a kill, this reaps the process so that the exit status and output read below are
    // final.
    bash.waitForFinished();
    return {bash.exitStatus() == QProcess::NormalExit ? bash.exitCode() : -1,
            QString::fromUtf8(bash.readAllStandardOutput()), QString::fromUtf8(bash.readAllStandardError())};
}

// A program that writes the arguments it was started with, one a line, into the file named by
// VERBALO_STUB_OUTPUT.
void writeStub(const QString &path)
{
    QFile stub(path);
    QVERIFY(stub.open(QIODevice::WriteOnly));
    // printf '%s\n' "$@" writes each argument on its own line, and ">" truncates the file, so the
    // file only holds the arguments of the latest start.
    stub.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$VERBALO_STUB_OUTPUT\"\n");
    stub.close();
    // The owner execute bit lets the openers run the stub. A failed QVERIFY here only returns from
    // this helper, but it still marks the test as failed.
    QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

QString contents(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty string. The tests that poll for output compare
    // against text that is never empty.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

quint16 freePort()
{
    QTcpServer server;
    // Listening on port 0 lets the system pick a free port. The port is read back and released
    // when the server is destroyed, and 0 is returned if listening fails.
    return server.listen(QHostAddress::LocalHost) ? server.serverPort() : 0;
}

} // namespace

// What scripts/run.sh does besides building: the desktop entry that hands verbalo:// addresses
// to the build, and the backend it starts or finds running.
class RunScriptTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The folder names exercise how the script quotes the program path in the entry's Exec line:
    // plain, with blanks, and with characters that the shell and desktop entries treat specially.
    void desktopEntryHandsAddressesOverWithEveryOpener_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::newRow("plain path") << QStringLiteral("build");
        QTest::newRow("path with blanks") << QStringLiteral("my projects/build");
        QTest::newRow("path with reserved characters") << QStringLiteral("a\"b$c'd\\e%f`g;h(i)/build");
    }

    // Both gio and xdg-open in its generic mode (no desktop it recognises) start the program
    // with "--" and the address.
    void desktopEntryHandsAddressesOverWithEveryOpener()
    {
        QFETCH(QString, folder);
        QTemporaryDir root;
        // mkpath creates every nested level of the row's folder under the temporary root.
        QVERIFY(QDir(root.path()).mkpath(folder));
        const QString app = root.filePath(folder + QStringLiteral("/verbalo"));
        writeStub(app);
        const QString dataHome = root.filePath(QStringLiteral("data"));
        const QString output = root.filePath(QStringLiteral("arguments"));

        // write_desktop_entry takes the template entry, the program path and the data home, and it
        // writes applications/verbalo.desktop under that data home.
        const Outcome written =
            runHelper(QStringLiteral("write_desktop_entry \"$@\""),
                      {TestPaths::sourceDir() + QStringLiteral("/resources/verbalo.desktop"), app, dataHome});
        QCOMPARE(written.exitCode, 0);
        const QString entryFile = dataHome + QStringLiteral("/applications/verbalo.desktop");
        const QString entry = contents(entryFile);
        // The entry must claim both URL schemes.
        QVERIFY(entry.contains(QStringLiteral("MimeType=x-scheme-handler/verbalo;x-scheme-handler/verbalo-dev;")));
        // The exact Exec line is only compared for the plain path. The quoted forms of the other
        // rows are proven by actually launching them below.
        if (folder == QLatin1String("build"))
            QVERIFY2(entry.contains(QStringLiteral("\nExec=") + app + QStringLiteral(" -- %u\n")), qPrintable(entry));

        // The environment is built from scratch: only PATH is kept, and HOME and the XDG folders
        // point into the temporary root, so the openers see only the entry written here and none
        // of the user's own associations.
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), root.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), dataHome);
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root.filePath(QStringLiteral("config")));
        // A folder that does not exist hides any system-wide desktop files from the openers.
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), root.filePath(QStringLiteral("none")));
        // xdg-open asks only whether a display is named, and finds no desktop it knows.
        environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":999"));
        environment.insert(QStringLiteral("VERBALO_STUB_OUTPUT"), output);
        // This is what the stub writes when it is started with "--" and the address, one per line.
        const QString expected = QStringLiteral("--\n") + kCallback + QLatin1Char('\n');

        // The earlier output is removed first, so a file left by a previous opener cannot pass.
        const auto opens = [&](const QString &program, const QStringList &arguments) {
            QFile::remove(output);
            QProcess opener;
            opener.setProcessEnvironment(environment);
            opener.start(program, arguments);
            // QVERIFY expands to a bare return, which does not compile inside this bool-returning
            // lambda, so it is wrapped in an immediately called void lambda.
            [&] { QVERIFY(opener.waitForFinished(20000)); }();
            // An opener can exit before the program it launched has written anything, so the file
            // is polled for up to 5 seconds.
            return QTest::qWaitFor([&] { return contents(output) == expected; }, 5000);
        };
        // gio launch runs the entry file directly and needs no scheme association.
        QVERIFY2(opens(QStringLiteral("gio"), {QStringLiteral("launch"), entryFile, kCallback}), qPrintable(entry));
        QProcess mime;
        mime.setProcessEnvironment(environment);
        // Making verbalo.desktop the default handler for the scheme, in the temporary config home,
        // is what the two following openers rely on, since they resolve the address by its scheme.
        mime.start(
            QStringLiteral("xdg-mime"),
            {QStringLiteral("default"), QStringLiteral("verbalo.desktop"), QStringLiteral("x-scheme-handler/verbalo")});
        QVERIFY(mime.waitForFinished(20000));
        QVERIFY2(opens(QStringLiteral("xdg-open"), {kCallback}), qPrintable(entry));
        QVERIFY2(opens(QStringLiteral("gio"), {QStringLiteral("open"), kCallback}), qPrintable(entry));
    }

    // The desktop entry's Icon=verbalo is found in the user's hicolor theme, at every size.
    void theIconGoesIntoTheUsersIconTheme()
    {
        QTemporaryDir root;
        // install_icons takes the app_icons program and the data root that the icons go under.
        const Outcome installed =
            runHelper(QStringLiteral("install_icons \"$@\""), {TestPaths::appIconsExecutable(), root.path()});
        QVERIFY2(installed.exitCode == 0, qPrintable(installed.errors));
        const QDir theme(root.filePath(QStringLiteral("icons/hicolor")));
        // An absent file loads as a null QImage, whose size fails the comparison, so each PNG must
        // exist and be square at exactly its size.
        for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
            const QImage icon(theme.filePath(QStringLiteral("%1x%1/apps/verbalo.png").arg(size)));
            QCOMPARE(icon.size(), QSize(size, size));
        }
        // The scalable SVG is only checked for existence.
        QVERIFY(QFile::exists(theme.filePath(QStringLiteral("scalable/apps/verbalo.svg"))));
    }

    void aFailedRegistrationIsSaidOnce_data()
    {
        // The exit status that the fake xdg-mime returns.
        QTest::addColumn<int>("xdgMimeStatus");
        QTest::newRow("registered") << 0;
        QTest::newRow("xdg-mime fails") << 1;
    }

    // The run script registers the build in the background while the app starts: a failure is
    // said once, and the app is started all the same.
    void aFailedRegistrationIsSaidOnce()
    {
        QFETCH(int, xdgMimeStatus);
        QTemporaryDir root;
        const QString buildDir = root.filePath(QStringLiteral("build"));
        // The build folder is laid out with app_icons under tools/app_icons, as a symlink to the
        // built program.
        QVERIFY(QDir().mkpath(buildDir + QStringLiteral("/tools/app_icons")));
        QVERIFY(QFile::link(TestPaths::appIconsExecutable(), buildDir + QStringLiteral("/tools/app_icons/app_icons")));
        const QString bin = root.filePath(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QFile stub(bin + QStringLiteral("/xdg-mime"));
        QVERIFY(stub.open(QIODevice::WriteOnly));
        // Appending with ">>" records every call, one line each, so a repeated call would show up
        // as an extra line.
        stub.write(
            QStringLiteral("#!/bin/sh\necho \"$@\" >>\"$VERBALO_STUB_OUTPUT\"\nexit %1\n").arg(xdgMimeStatus).toUtf8());
        stub.close();
        QVERIFY(stub.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Prepending bin makes the fake xdg-mime shadow the real one.
        environment.insert(QStringLiteral("PATH"), bin + QLatin1Char(':') + qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.filePath(QStringLiteral("data")));
        environment.insert(QStringLiteral("VERBALO_STUB_OUTPUT"), root.filePath(QStringLiteral("xdg-mime calls")));

        // wait on $registering, the variable the function leaves for its background job, finishes
        // the registration before "started" is printed. Because stdout must be exactly
        // "started\n", the registration writes nothing there.
        const Outcome outcome =
            runHelper(QStringLiteral("start_registration \"$@\"; wait \"$registering\"; echo started"),
                      {TestPaths::sourceDir(), buildDir}, environment);
        QCOMPARE(outcome.exitCode, 0);
        QCOMPARE(outcome.output, QStringLiteral("started\n"));
        // There must be exactly one xdg-mime call, naming both schemes at once.
        QCOMPARE(contents(root.filePath(QStringLiteral("xdg-mime calls"))),
                 QStringLiteral("default verbalo.desktop x-scheme-handler/verbalo x-scheme-handler/verbalo-dev\n"));
        QVERIFY(QFile::exists(root.filePath(QStringLiteral("data/applications/verbalo.desktop"))));
        // The failure is reported once, and only when xdg-mime failed.
        QCOMPARE(outcome.errors.count(QStringLiteral("could not register")), xdgMimeStatus == 0 ? 0 : 1);
        if (xdgMimeStatus != 0)
            QVERIFY2(outcome.errors.contains(buildDir + QStringLiteral("/registration.log")),
                     qPrintable(outcome.errors));
    }

    // Started twice, the run script uses the backend the first start left listening.
    void aSecondStartReusesTheListeningBackend()
    {
        QTemporaryDir root;
        const QString port = QString::number(freePort());
        const QString log = root.filePath(QStringLiteral("backend.log"));
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root.path());
        // backend_pid is printed after "started=". It is empty when an already running backend is
        // reused.
        const QString call = QStringLiteral("ensure_backend \"$@\" && echo \"started=$backend_pid\"");
        const QStringList arguments{TestPaths::backendExecutable(), QStringLiteral("127.0.0.1"), port, log};

        const Outcome first = runHelper(call, arguments, environment);
        QCOMPARE(first.exitCode, 0);
        // The text after "started=" is the pid of the backend this run started; toLongLong gives 0
        // for anything else, which fails the next check.
        const qint64 pid = first.output.section(QStringLiteral("started="), 1).trimmed().toLongLong();
        QVERIFY2(pid > 0, qPrintable(first.output + first.errors));
        // The first backend gets SIGTERM however the test leaves this function, including after a
        // failed check.
        const auto stop = qScopeGuard([pid] { ::kill(pid_t(pid), SIGTERM); });
        QVERIFY(first.output.contains(QStringLiteral("Verbalo backend listening on http://127.0.0.1:") + port));

        const Outcome second = runHelper(call, arguments, environment);
        QCOMPARE(second.exitCode, 0);
        QVERIFY2(second.output.contains(QStringLiteral("A Verbalo backend is already listening on http://127.0.0.1:")
                                        + port + QStringLiteral(": using it.")),
                 qPrintable(second.output));
        // An empty pid after "started=" shows that the second run started no process of its own.
        QVERIFY(second.output.contains(QStringLiteral("started=\n")));
    }

    void aPortHeldByAnotherProgramIsReported()
    {
        QTcpServer other;
        QVERIFY(other.listen(QHostAddress::LocalHost));
        // Any connection gets an HTTP 200 with a body of "hello", so the port answers but not as
        // the backend does. This handler runs because runHelper keeps the event loop turning.
        connect(&other, &QTcpServer::newConnection, &other, [&other] {
            QTcpSocket *socket = other.nextPendingConnection();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nhello");
            socket->disconnectFromHost();
        });
        QTemporaryDir root;
        const Outcome outcome = runHelper(QStringLiteral("ensure_backend \"$@\""),
                                          {TestPaths::backendExecutable(), QStringLiteral("127.0.0.1"),
                                           QString::number(other.serverPort()), root.filePath(QStringLiteral("log"))});
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.errors.contains(QStringLiteral("taken by another program")), qPrintable(outcome.errors));
        // No log file means that no backend was started on the taken port.
        QVERIFY(!QFile::exists(root.filePath(QStringLiteral("log"))));
    }

    void aBackendThatDoesNotStartIsReported()
    {
        QTemporaryDir root;
        const QString log = root.filePath(QStringLiteral("log"));
        const Outcome outcome =
            runHelper(QStringLiteral("ensure_backend \"$@\""),
                      {QStringLiteral("/bin/false"), QStringLiteral("127.0.0.1"), QString::number(freePort()), log});
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY2(outcome.errors.contains(QStringLiteral("did not start")), qPrintable(outcome.errors));
    }
};

QTEST_GUILESS_MAIN(RunScriptTest)
#include "tst_run_script.moc"
