// A wait of a delay goes on on the thread that waits, whichever thread ends it: the real delay's
// timer belongs to that thread, and the tests' fake delay, ended by the test's thread, does the
// same, so that code waiting on a thread of its own runs there after its wait in the tests too.
#include "platform/clock/delay.h"
#include "platform/thread/run_task_on_thread.h"
#include "support/fake_delay.h"
#include "support/other_thread.h"
#include "support/task_runner.h"

#include <QThread>
#include <QtTest>

#include <memory>

class DelayTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void aWaitGoesOnOnTheThreadThatWaits_data()
    {
        QTest::addColumn<bool>("fake");
        QTest::newRow("the timer's") << false;
        QTest::newRow("the tests' fake") << true;
    }
    void aWaitGoesOnOnTheThreadThatWaits()
    {
        QFETCH(bool, fake);
        OtherThread other;
        auto fakeDelay = std::make_shared<FakeDelay>();
        std::shared_ptr<Delay> delay = fake ? std::shared_ptr<Delay>(fakeDelay) : std::make_shared<TimerDelay>();
        QThread *waiting = other.context.thread();
        auto waited = runTaskOnThreadOf<QThread *>(&other.context, [delay]() -> QCoro::Task<QThread *> {
            co_await delay->wait(std::chrono::milliseconds(10));
            co_return QThread::currentThread();
        });
        if (fake) {
            QTRY_COMPARE(fakeDelay->waiting(), 1);
            fakeDelay->elapse();
        }
        const auto outcome = TestTasks::run(std::move(waited));
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value, waiting);
    }
};

QTEST_GUILESS_MAIN(DelayTest)
#include "tst_delay.moc"
