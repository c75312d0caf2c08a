// Tries of an operation whose failure may pass by themselves come again after doubling waits,
// and stop once the retries are used up; the waits are the delay's, on a test clock.
#include "core/back_off.h"
#include "platform/clock/timer_source_delay.h"
#include "support/fake_delay.h"
#include "support/fake_timer_source.h"

#include <QCoreApplication>
#include <QTest>

#include <optional>

using std::chrono::milliseconds;

namespace {

// Tries an operation that fails `failures` times, retrying while the back-off lets it; the
// result is whether a try passed.
QCoro::Task<void> tryWithBackOff(Delay *delay, int retries, milliseconds firstWait, int failures, int *tries,
                                 std::optional<bool> *result)
{
    BackOff backOff(*delay, retries, firstWait);
    for (;;) {
        ++*tries;
        if (*tries > failures) {
            *result = true;
            co_return;
        }
        if (!backOff.canRetry()) {
            *result = false;
            co_return;
        }
        co_await backOff.wait();
    }
}

} // namespace

class BackOffTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void retriesAfterDoublingWaitsUntilUsedUp_data()
    {
        QTest::addColumn<int>("retries");
        QTest::addColumn<int>("firstWait");
        QTest::addColumn<int>("failures");
        QTest::addColumn<bool>("passed");
        QTest::addColumn<QList<int>>("waits");
        QTest::newRow("passes at once") << 3 << 1000 << 0 << true << QList<int>{};
        QTest::newRow("passes at the third try") << 3 << 1000 << 2 << true << QList<int>{1000, 2000};
        QTest::newRow("passes at the last retry") << 4 << 1000 << 4 << true << QList<int>{1000, 2000, 4000, 8000};
        QTest::newRow("gives up after the last retry") << 3 << 1000 << 99 << false << QList<int>{1000, 2000, 4000};
        QTest::newRow("half a second first") << 2 << 500 << 99 << false << QList<int>{500, 1000};
        QTest::newRow("no retries") << 0 << 1000 << 99 << false << QList<int>{};
    }
    void retriesAfterDoublingWaitsUntilUsedUp()
    {
        QFETCH(int, retries);
        QFETCH(int, firstWait);
        QFETCH(int, failures);
        QFETCH(bool, passed);
        QFETCH(QList<int>, waits);
        FakeDelay delay;
        int tries = 0;
        std::optional<bool> result;
        QCoro::Task<void> task = tryWithBackOff(&delay, retries, milliseconds(firstWait), failures, &tries, &result);
        for (int elapsed = 0; !result && elapsed < 10; ++elapsed) {
            // A retry comes only when its wait is over.
            const int triesBefore = tries;
            QCoreApplication::processEvents();
            QCOMPARE(tries, triesBefore);
            QVERIFY(!result);
            delay.elapse();
            QCoreApplication::processEvents();
            QCOMPARE(tries, triesBefore + 1);
        }
        QCOMPARE(result, std::optional<bool>(passed));
        QCOMPARE(tries, waits.size() + 1);
        QList<int> requested;
        for (const milliseconds wait : delay.requested())
            requested.append(int(wait.count()));
        QCOMPARE(requested, waits);
    }

    // Over a timer source, each wait is a timer of its own, started with the wait's length; its
    // firing ends the wait, and the timer goes with it.
    void waitsOnATimerOfTheSource()
    {
        FakeTimerSource timers;
        TimerSourceDelay delay(timers);
        int tries = 0;
        std::optional<bool> result;
        QCoro::Task<void> task = tryWithBackOff(&delay, 2, milliseconds(1000), 99, &tries, &result);
        const QList<milliseconds> waits{milliseconds(1000), milliseconds(2000)};
        for (int index = 0; index < waits.size(); ++index) {
            QCOMPARE(timers.count(), index + 1);
            FakeTimer *timer = timers.timer(index);
            QVERIFY(timer);
            QVERIFY(timer->isActive());
            QCOMPARE(timer->interval(), waits.at(index));
            const int triesBefore = tries;
            timers.fireActive(waits.at(index) / 2);
            QCoreApplication::processEvents();
            QCOMPARE(tries, triesBefore);
            timer->fire();
            QCoreApplication::processEvents();
            QCOMPARE(tries, triesBefore + 1);
            QVERIFY(!timers.timer(index));
        }
        QCOMPARE(result, std::optional<bool>(false));
        QCOMPARE(timers.count(), 2);
    }
};

QTEST_GUILESS_MAIN(BackOffTest)
#include "tst_back_off.moc"
