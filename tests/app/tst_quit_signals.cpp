// The signals that ask Verbalo to quit (a kill, Ctrl+C, the desktop session ending) arrive on the
// event loop as one request each, so the quit can end a meeting first.
#include "app/quit_signals.h"

#include <QList>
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
        QList<int> requests;
        const QuitSignals signals_([&requests](int number) { requests.append(number); });
        QCOMPARE(::raise(signal), 0);
        QCOMPARE(requests.size(), 0); // not inside the handler
        QTRY_COMPARE_WITH_TIMEOUT(requests.size(), 1, 2000);
        QCOMPARE(requests.first(), signal);
    }
};

QTEST_GUILESS_MAIN(QuitSignalsTest)
#include "tst_quit_signals.moc"
