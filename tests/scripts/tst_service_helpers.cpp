// The X server the tests' displays run on (start_x_server in scripts/service-helpers.sh). While a
// display starts, its window manager connects as the probes that wait for it come and go; a server
// that resets when its last client leaves drops every client still setting up its connection, and
// the window manager quits with "Failed to open the display".
#include "support/test_paths.h"

#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class ServiceHelpersTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aClientConnectingAsTheLastOneLeavesIsServed();
};

void ServiceHelpersTest::aClientConnectingAsTheLastOneLeavesIsServed()
{
    QTemporaryDir logs;
    QVERIFY(logs.isValid());
    // The helper prints the display once it is up and stops the server when its input ends.
    QProcess helper;
    helper.start(QStringLiteral("bash"),
                 {QStringLiteral("-c"),
                  QStringLiteral("source \"$0\"; service_owner=tst_service_helpers; trap stop_started EXIT; "
                                 "start_x_server 640x480 \"$1\"; echo \"$DISPLAY\"; read -r _ || true"),
                  TestPaths::sourceDir() + QStringLiteral("/scripts/service-helpers.sh"), logs.path()});
    QVERIFY(helper.waitForStarted());
    // The helper gives up by itself on a server that stops or hangs while starting.
    QVERIFY(QTest::qWaitFor([&] { return helper.canReadLine() || helper.state() == QProcess::NotRunning; },
                            6 * 60 * 1000));
    QVERIFY2(helper.canReadLine(), helper.readAllStandardError().constData());
    const QString display = QString::fromUtf8(helper.readLine()).trimmed();
    QVERIFY2(display.startsWith(QLatin1Char(':')), qPrintable(display));

    // A client that has connected but not yet sent its setup, as a window manager just starting...
    QLocalSocket starting;
    starting.connectToServer(QStringLiteral("/tmp/.X11-unix/X") + display.mid(1));
    QVERIFY2(starting.waitForConnected(), qPrintable(starting.errorString()));
    // ...while the only other client comes and goes (the server has taken the first connection by
    // the time it has served this one)...
    QProcess probe;
    probe.start(QStringLiteral("xprop"), {QStringLiteral("-display"), display, QStringLiteral("-root")});
    QVERIFY(probe.waitForFinished(-1));
    QCOMPARE(probe.exitCode(), 0);

    // ...then sends its setup: little-endian, protocol 11.0, no authorization.
    const char setup[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    starting.write(setup, sizeof setup);
    QVERIFY(QTest::qWaitFor(
        [&] { return starting.bytesAvailable() > 0 || starting.state() == QLocalSocket::UnconnectedState; },
        60000));
    const QByteArray answer = starting.read(1);
    QVERIFY2(answer == QByteArray(1, '\x01'), "the server dropped a client that was setting up its connection");

    helper.closeWriteChannel();
    QVERIFY(helper.waitForFinished());
    QCOMPARE(helper.exitCode(), 0);
}

QTEST_GUILESS_MAIN(ServiceHelpersTest)
#include "tst_service_helpers.moc"
