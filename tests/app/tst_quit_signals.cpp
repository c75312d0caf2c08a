// The signals that ask Verbalo to quit (a kill, Ctrl+C, the desktop session ending) arrive on the
// event loop as one request each, so the quit can end a meeting first.
#include "app/quit_signals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

class QuitSignalsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void eachSignalAsksToQuitOnTheEventLoop_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGHUP") << SIGHUP;
    }
    void eachSignalAsksToQuitOnTheEventLoop()
    {
        QFETCH(int, signal);
        QuitSignals signals_;
        QSignalSpy requests(&signals_, &QuitSignals::quitRequested);
        QCOMPARE(::raise(signal), 0);
        QCOMPARE(requests.size(), 0); // not inside the handler
        QVERIFY(requests.wait(2000));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().first().toInt(), signal);
    }
};

QTEST_GUILESS_MAIN(QuitSignalsTest)
#include "tst_quit_signals.moc"
