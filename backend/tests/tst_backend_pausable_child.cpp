#include "support/child_processes.h"

#include "documents/pausable_child.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <algorithm>

#include <signal.h>

namespace {

// Far longer than any test.
constexpr int kNeverMs = 600'000;
// How long a test waits for a child that runs to its limit to end: room for a busy machine that
// gives it a fraction of a processor.
constexpr int kEndedWithinMs = 30'000;

// The state the system shows for this process's child of that program and id; 0 when there is
// none.
char stateOf(QByteArrayView program, qint64 pid)
{
    const QList<ChildProcess> children = childrenOf(QCoreApplication::applicationPid(), program);
    const auto child =
        std::find_if(children.cbegin(), children.cend(), [pid](const ChildProcess &each) { return each.pid == pid; });
    return child == children.cend() ? 0 : child->state;
}

// A child that sleeps far longer than any test, using no processor time, with these limits; none
// when it did not start.
PausableChild *sleepingChild(QProcess &process, PausableChild::Limits limits)
{
    process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    if (!process.waitForStarted())
        return nullptr;
    return new PausableChild(process, limits);
}

// A child that runs (a busy loop) until it is killed, with these limits; none when it did not start.
PausableChild *spinningChild(QProcess &process, PausableChild::Limits limits)
{
    process.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
    if (!process.waitForStarted())
        return nullptr;
    return new PausableChild(process, limits);
}

} // namespace

// A child process's limits: the processor time it uses, and the wall-clock time it takes while it
// is not paused.
class TestBackendPausableChild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Paused, a child outlives one started after it with a longer limit, its wall-clock time
    // standing still; resumed, it is killed once the rest of its time is up. Wall time is the
    // point: the limits are real timers, and the test waits for the children to end by them.
    void aPausedChildsTimeStandsStill()
    {
        QProcess first;
        PausableChild *paused = sleepingChild(first, {kNeverMs, 500});
        QVERIFY(paused);
        QVERIFY(paused->canPause());
        paused->pause();
        QVERIFY(!paused->canPause());
        QTRY_COMPARE(stateOf("sleep", first.processId()), 'T');

        QProcess second;
        QVERIFY(sleepingChild(second, {kNeverMs, 1500}));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10'000);
        QCOMPARE(second.exitStatus(), QProcess::CrashExit);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(stateOf("sleep", first.processId()), 'T');

        paused->resume();
        QTRY_VERIFY(stateOf("sleep", first.processId()) != 'T');
        QTRY_COMPARE_WITH_TIMEOUT(first.state(), QProcess::NotRunning, 10'000);
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
    }

    // A child's limit is the processor time it uses: one that gets no processor (stopped here from
    // outside, as a machine too busy to run it would leave it waiting) outlives one started after
    // it with the same limit that runs, and is killed once it has run its own time. The wall
    // clock is not what ends it.
    void aChildThatCannotRunKeepsItsTime()
    {
        constexpr int kLimitMs = 500;
        QProcess starved;
        PausableChild *starvedChild = spinningChild(starved, {kLimitMs, kNeverMs});
        QVERIFY(starvedChild);
        QCOMPARE(::kill(pid_t(starved.processId()), SIGSTOP), 0);
        QTRY_COMPARE(stateOf("sh", starved.processId()), 'T');

        QProcess running;
        QVERIFY(spinningChild(running, {kLimitMs, kNeverMs}));
        QTRY_COMPARE_WITH_TIMEOUT(running.state(), QProcess::NotRunning, kEndedWithinMs);
        QCOMPARE(running.exitStatus(), QProcess::CrashExit);
        QCOMPARE(stateOf("sh", starved.processId()), 'T');
        QVERIFY2(starvedChild->processorMs() < kLimitMs, qPrintable(QString::number(starvedChild->processorMs())));

        QCOMPARE(::kill(pid_t(starved.processId()), SIGCONT), 0);
        QTRY_COMPARE_WITH_TIMEOUT(starved.state(), QProcess::NotRunning, kEndedWithinMs);
        QCOMPARE(starved.exitStatus(), QProcess::CrashExit);
    }

    // A child that has ended is not paused: no signal goes to an id the system may give another.
    void anEndedChildIsNotPaused()
    {
        QProcess process;
        process.start(QStringLiteral("true"));
        QVERIFY(process.waitForFinished());
        auto *child = new PausableChild(process, {500, 500});
        QVERIFY(!child->canPause());
        child->pause();
        QVERIFY(!child->canPause());
        child->resume();
        QCOMPARE(process.state(), QProcess::NotRunning);
    }
};

QTEST_GUILESS_MAIN(TestBackendPausableChild)
#include "tst_backend_pausable_child.moc"
