#include "platform/thread/run_on_thread.h"
#include "platform/thread/run_task_on_thread.h"

#include "support/other_thread.h"
#include "support/task_runner.h"

#include <QPromise>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <memory>
#include <stdexcept>

namespace {

// What happened on the test's thread, in order.
struct Order
{
    QStringList events;
};

} // namespace

class RunOnThreadTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A wait that begins after the other thread has finished still ends after what that thread
    // posted to this one first: a turn sent before a stream's stop is handled before the stop ends.
    void aFinishedWaitEndsAfterWhatWasPostedBeforeIt()
    {
        Order order;
        QObject receiver;
        QPromise<void> promise;
        promise.start();
        QMetaObject::invokeMethod(
            &receiver, [&order] { order.events.append(QStringLiteral("posted")); }, Qt::QueuedConnection);
        promise.finish();

        const auto waited = [](QFuture<void> done, Order &seen) -> QCoro::Task<void> {
            co_await awaitInOrder(std::move(done));
            seen.events.append(QStringLiteral("wait ended"));
        };
        QVERIFY(TestTasks::run(waited(promise.future(), order)).succeeded());
        QCOMPARE(order.events, QStringList({QStringLiteral("posted"), QStringLiteral("wait ended")}));
    }

    // The task on another thread signals this thread, then ends: its value comes after its signal.
    void aTasksValueComesAfterItsSignals()
    {
        OtherThread other;
        Order order;
        QObject receiver;
        const auto waited = [](QObject *worker, QObject *caller, Order &seen) -> QCoro::Task<void> {
            const int value = co_await runTaskOnThreadOf<int>(worker, [caller, &seen]() -> QCoro::Task<int> {
                QMetaObject::invokeMethod(
                    caller, [&seen] { seen.events.append(QStringLiteral("signal")); }, Qt::QueuedConnection);
                co_return 7;
            });
            seen.events.append(QStringLiteral("value %1").arg(value));
        };
        QVERIFY(TestTasks::run(waited(&other.context, &receiver, order)).succeeded());
        QCOMPARE(order.events, QStringList({QStringLiteral("signal"), QStringLiteral("value 7")}));
    }

    // What the work throws reaches the caller; work whose thread's object went away never ran.
    void failuresReachTheCaller()
    {
        OtherThread other;
        const auto thrown = TestTasks::run(runOnThreadOf(&other.context, [] { throw std::runtime_error("broken"); }));
        QVERIFY(thrown.finished);
        QVERIFY(thrown.error<std::runtime_error>());
        const auto pooled = TestTasks::run(runInThreadPool([] { throw std::runtime_error("broken"); }));
        QVERIFY(pooled.finished);
        QVERIFY(pooled.error<std::runtime_error>());

        // The context dies before its thread runs the work: the queued work is dropped with it.
        auto gone = std::make_unique<QObject>();
        bool ran = false;
        auto task = runTaskOnThreadOf<int>(gone.get(), [&ran]() -> QCoro::Task<int> {
            ran = true;
            co_return 1;
        });
        gone.reset();
        const auto abandoned = TestTasks::run(std::move(task));
        QVERIFY(abandoned.finished);
        QVERIFY(abandoned.error<AbandonedWork>());
        QVERIFY(!ran);
    }
};

QTEST_GUILESS_MAIN(RunOnThreadTest)
#include "tst_run_on_thread.moc"
