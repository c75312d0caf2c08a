#include "support/child_processes.h"

#include "documents/pausable_child.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <algorithm>

namespace {

// The state the system shows for this process's child `sleep` of that id; 0 when there is none.
char stateOfSleep(qint64 pid)
{
    const QList<ChildProcess> children = childrenOf(QCoreApplication::applicationPid(), "sleep");
    const auto child =
        std::find_if(children.cbegin(), children.cend(), [pid](const ChildProcess &each) { return each.pid == pid; });
    return child == children.cend() ? 0 : child->state;
}

// A child that sleeps far longer than any test, with a time limit; none when it did not start.
PausableChild *sleepingChild(QProcess &process, int timeLimitMs)
{
    process.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    if (!process.waitForStarted())
        return nullptr;
    return new PausableChild(process, timeLimitMs);
}

} // namespace

// A child process's time limit that counts only the time it runs.
class TestBackendPausableChild : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Paused, a child outlives one started after it with a longer limit, its running time standing
    // still; resumed, it is killed once the rest of its time is up. Wall time is the point: the
    // limits are real timers, and the test waits for the children to end by them.
    void aPausedChildsTimeStandsStill()
    {
        QProcess first;
        PausableChild *paused = sleepingChild(first, 500);
        QVERIFY(paused);
        QVERIFY(paused->canPause());
        paused->pause();
        QVERIFY(!paused->canPause());
        QTRY_COMPARE(stateOfSleep(first.processId()), 'T');
        const int ranMs = paused->runningMs();

        QProcess second;
        QVERIFY(sleepingChild(second, 1500));
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10'000);
        QCOMPARE(second.exitStatus(), QProcess::CrashExit);
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(stateOfSleep(first.processId()), 'T');
        QCOMPARE(paused->runningMs(), ranMs);

        paused->resume();
        QTRY_VERIFY(stateOfSleep(first.processId()) != 'T');
        QTRY_COMPARE_WITH_TIMEOUT(first.state(), QProcess::NotRunning, 10'000);
        QCOMPARE(first.exitStatus(), QProcess::CrashExit);
    }

    // A child that has ended is not paused: no signal goes to an id the system may give another.
    void anEndedChildIsNotPaused()
    {
        QProcess process;
        process.start(QStringLiteral("true"));
        QVERIFY(process.waitForFinished());
        auto *child = new PausableChild(process, 500);
        QVERIFY(!child->canPause());
        child->pause();
        QVERIFY(!child->canPause());
        child->resume();
        QCOMPARE(process.state(), QProcess::NotRunning);
    }
};

QTEST_GUILESS_MAIN(TestBackendPausableChild)
#include "tst_backend_pausable_child.moc"
