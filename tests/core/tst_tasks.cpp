// Tasks started where nobody awaits them: they run to their end, and what escapes them is
// printed as one diagnostics line.
#include "core/error.h"
#include "core/tasks.h"
#include "support/diagnostic_capture.h"
#include "support/fake_delay.h"

#include <QTest>

#include <stdexcept>

namespace {

// Its description is the text that the launch diagnostic prints after "failed: " in the expected
// lines below.
class TestError final : public Error
{
public:
    QString description() const override { return QStringLiteral("The backend refused it"); }
};

// Each value picks how work ends: normally, with the app's Error type, with a std::exception, or
// with a thrown value of neither kind.
enum class Failure { none, appError, standardException, somethingElse };

// Waits for the delay (unless `atOnce`), notes that it went on, then fails as asked.
QCoro::Task<void> work(FakeDelay &delay, bool atOnce, Failure failure, bool &wentOn)
{
    // With atOnce the coroutine never suspends, so it runs to its throw inside the launch call;
    // otherwise it stops on the fake delay until elapse().
    if (!atOnce)
        co_await delay.wait(std::chrono::milliseconds(1));
    wentOn = true;
    // Every case leaves the coroutine; the int thrown last derives from no exception type, so its
    // expected line says "Unknown error".
    switch (failure) {
    case Failure::none:
        co_return;
    case Failure::appError:
        throw TestError();
    case Failure::standardException:
        throw std::runtime_error("out of range");
    case Failure::somethingElse:
        throw 42;
    }
}

// Never yields its int; it shows that a task with a result type is launched and reported the same
// way.
QCoro::Task<int> valued(FakeDelay &delay)
{
    co_await delay.wait(std::chrono::milliseconds(1));
    throw TestError();
}

} // namespace

// Needed so the enum can be an addColumn type and be fetched with QFETCH.
Q_DECLARE_METATYPE(Failure)

class TasksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void escapingErrorsArePrinted_data()
    {
        QTest::addColumn<bool>("atOnce");
        QTest::addColumn<Failure>("failure");
        QTest::addColumn<QStringList>("lines");
        // An empty list: a task that succeeds prints nothing.
        const QStringList none;
        const QStringList appError{QStringLiteral("⚠️ Sign-out failed: The backend refused it")};
        const QStringList standard{QStringLiteral("⚠️ Sign-out failed: out of range")};
        const QStringList unknown{QStringLiteral("⚠️ Sign-out failed: Unknown error")};
        QTest::newRow("succeeds after waiting") << false << Failure::none << none;
        QTest::newRow("app error after waiting") << false << Failure::appError << appError;
        QTest::newRow("standard exception after waiting") << false << Failure::standardException << standard;
        QTest::newRow("anything else after waiting") << false << Failure::somethingElse << unknown;
        // The only row without a wait, so it checks the line printed before launch returns.
        QTest::newRow("app error at once") << true << Failure::appError << appError;
    }

    void escapingErrorsArePrinted()
    {
        QFETCH(bool, atOnce);
        QFETCH(Failure, failure);
        QFETCH(QStringList, lines);
        DiagnosticCapture capture;
        FakeDelay delay;
        bool wentOn = false;
        Tasks::launch(QStringLiteral("Sign-out"), work(delay, atOnce, failure, wentOn));
        // Before elapse a waiting task has not gone on and printed nothing; an at-once task has
        // already done both.
        QCOMPARE(wentOn, atOnce);
        QCOMPARE(capture.lines(), atOnce ? lines : QStringList());
        // Nobody holds the task any more; it still goes on when its wait ends.
        delay.elapse();
        // Resumption may come through the event loop, so the test waits instead of checking
        // straight away.
        QVERIFY(QTest::qWaitFor([&] { return wentOn; }));
        QTRY_COMPARE(capture.lines(), lines);
    }

    void aValuedTaskIsLaunchedToo()
    {
        DiagnosticCapture capture;
        FakeDelay delay;
        // The task is a temporary handed straight to launch, so only launch keeps it alive across
        // the wait.
        Tasks::launch(QStringLiteral("Meeting start"), valued(delay));
        delay.elapse();
        QTRY_COMPARE(capture.lines(), QStringList{QStringLiteral("⚠️ Meeting start failed: The backend refused it")});
    }
};

QTEST_GUILESS_MAIN(TasksTest)
#include "tst_tasks.moc"
