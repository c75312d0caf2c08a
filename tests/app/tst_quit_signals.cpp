// The signals that ask Verbalo to quit (a kill, Ctrl+C, the desktop session ending) arrive on the
// event loop as one request each, so the quit can end a meeting first.
#include "app/quit_signals.h"

#include <QEventLoop>
#include <QList>
#include <QTest>
#include <QTimer>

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
        QList<int> requests;
        const QuitSignals signals_([&requests](int number) { requests.append(number); });
        QCOMPARE(::raise(signal), 0);
        QCOMPARE(requests.size(), 0); // not inside the handler
        QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 2000);
        QCOMPARE(requests.first(), signal);
    }

    // The main loop has returned and the quit waits for the meeting's end on a loop of its own:
    // another signal ends that wait. Last here: the application stays quitting afterwards.
    void aSignalDuringTheQuitsOwnWaitEndsIt()
    {
        const QuitSignals signals_(&QuitSignals::quitEveryLoop);
        QEventLoop wait;
        bool boundReached = false;
        QTimer::singleShot(5000, &wait, [&wait, &boundReached] {
            boundReached = true;
            wait.quit();
        });
        QCOMPARE(::raise(SIGTERM), 0);
        wait.exec();
        QVERIFY2(!boundReached, "the signal did not end the wait");
    }
};

QTEST_GUILESS_MAIN(QuitSignalsTest)
#include "tst_quit_signals.moc"
