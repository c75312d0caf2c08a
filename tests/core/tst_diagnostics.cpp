// Diagnostics printed from several threads at once: every line arrives whole, none is lost.
#include "core/diagnostics.h"
#include "support/diagnostic_capture.h"

#include <QSet>
#include <QTest>
#include <QThread>

#include <memory>
#include <vector>

class DiagnosticsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // 8 threads of 2000 lines make 16000 lines. The count shows none was lost. The distinct count
    // shows no two lines merged into one text, and the last thread's last line is checked by name.
    void linesFromManyThreadsAllArrive()
    {
        constexpr int kThreads = 8;
        constexpr int kLinesEach = 2000;
        DiagnosticCapture capture;
        std::vector<std::unique_ptr<QThread>> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            // The thread index is captured by value, so each thread writes its own distinct texts.
            threads.emplace_back(QThread::create([thread] {
                for (int line = 0; line < kLinesEach; ++line)
                    Diagnostics::print(QStringLiteral("thread %1 line %2").arg(thread).arg(line));
            }));
        }
        for (const auto &thread : threads)
            thread->start();
        // Every thread must finish within 30 seconds before the captured lines are counted.
        for (const auto &thread : threads)
            QVERIFY(thread->wait(30000));

        QCOMPARE(capture.lines().size(), kThreads * kLinesEach);
        const QSet<QString> distinct(capture.lines().cbegin(), capture.lines().cend());
        QCOMPARE(distinct.size(), kThreads * kLinesEach);
        QVERIFY(distinct.contains(QStringLiteral("thread 7 line 1999")));
    }

    // setSink returns the sink it replaces, and that returned sink can be called directly. The
    // earlier sink is put back before the test returns, so no installed sink keeps pointing at the
    // local list.
    void aReplacedSinkGivesBackThePreviousOne()
    {
        QStringList first;
        const Diagnostics::Sink standardOutput = Diagnostics::setSink([&first](const QString &line) { first.append(line); });
        Diagnostics::print(QStringLiteral("one"));
        const Diagnostics::Sink previous = Diagnostics::setSink(standardOutput);
        QVERIFY(previous);
        previous(QStringLiteral("two"));
        QCOMPARE(first, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    }
};

QTEST_GUILESS_MAIN(DiagnosticsTest)
#include "tst_diagnostics.moc"
