// Signals caught by a watcher reach the event loop, every one of them and in order; when the
// watcher goes, the signals are the system's again and a later watcher catches them afresh.
#include "core/signals/signal_watcher.h"

#include <QCoreApplication>
#include <QList>
#include <QTest>

#include <cerrno>
#include <csignal>

namespace {

bool handledByDefault(int signal)
{
    struct sigaction current = {};
    sigaction(signal, nullptr, &current);
    return current.sa_handler == SIG_DFL;
}

} // namespace

class SignalWatcherTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalsRaisedBeforeTheLoopRunsArriveInOrder()
    {
        QList<int> received;
        const SignalWatcher watcher({SIGUSR1, SIGUSR2}, [&received](int number) { received.append(number); });
        QCOMPARE(::raise(SIGUSR2), 0);
        QCOMPARE(::raise(SIGUSR1), 0);
        QCOMPARE(::raise(SIGUSR2), 0);
        QVERIFY(received.isEmpty()); // not inside the handler
        QTRY_COMPARE_WITH_TIMEOUT(received.size(), 3, 2000);
        QCOMPARE(received, (QList<int>{SIGUSR2, SIGUSR1, SIGUSR2}));
    }

    void aGoneWatcherGivesTheSignalsBack()
    {
        {
            const SignalWatcher first({SIGUSR1}, [](int) {});
            QVERIFY(!handledByDefault(SIGUSR1));
        }
        QVERIFY(handledByDefault(SIGUSR1));
        QList<int> received;
        const SignalWatcher second({SIGUSR1}, [&received](int number) { received.append(number); });
        QCOMPARE(::raise(SIGUSR1), 0);
        QTRY_COMPARE_WITH_TIMEOUT(received, QList<int>{SIGUSR1}, 2000);
    }

    // The handler interrupts code that may be about to read errno; its write fails once the pipe
    // is full (64 KiB: more signals than that before the loop reads them), and must not show.
    void theHandlerLeavesErrnoAsItWas()
    {
        qsizetype received = 0;
        const SignalWatcher watcher({SIGUSR1}, [&received](int) { ++received; });
        constexpr int kMoreThanThePipeHolds = 2 * 65536;
        for (int i = 0; i < kMoreThanThePipeHolds; ++i) {
            errno = EDOM;
            QCOMPARE(::raise(SIGUSR1), 0);
            if (errno != EDOM)
                QFAIL(qPrintable(QStringLiteral("errno changed by signal %1").arg(i + 1)));
        }
        QTRY_VERIFY_WITH_TIMEOUT(received > 0, 2000);
    }
};

QTEST_GUILESS_MAIN(SignalWatcherTest)
#include "tst_signal_watcher.moc"
