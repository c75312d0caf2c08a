#include "support/stalled_reader.h"
#include "support/test_pdf.h"

#include "documents/reading_queue.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <vector>

namespace {

constexpr auto kQuickMarker = "Quick freight";

// PDF files of several companies waiting for their checks, read by a reader that answers at once
// for a quick file and never for the others. Each check stands for an upload whose client waits.
class Checks
{
public:
    explicit Checks(const QString &reader)
        : m_queue(budget(reader), ReadingQueue::Sharing::GiveWay)
    {
    }

    // Queues the check of a file of the company; its number.
    int check(const QString &company, bool quick = false)
    {
        const int number = int(m_clients.size());
        m_clients.push_back(std::make_unique<QObject>());
        m_answered.append(false);
        const auto pdf = std::make_shared<const QByteArray>(
            testPdf({{quick ? QString::fromLatin1(kQuickMarker) : QStringLiteral("Slow freight")}}));
        m_queue.check(company, *pdf, pdf, m_clients.back().get(),
                      [this, number](const std::optional<QString> &problem) { m_answered[number] = !problem; });
        return number;
    }

    bool answered(int number) const { return m_answered.at(number); }

    // The check's client goes: its check ends.
    void leave(int number) { m_clients.at(std::size_t(number)).reset(); }

private:
    static DocumentReader::Budget budget(const QString &reader)
    {
        DocumentReader::Budget budget;
        budget.program = reader;
        budget.checkTimeLimitMs = 600'000; // far longer than the test
        return budget;
    }

    ReadingQueue m_queue;
    std::vector<std::unique_ptr<QObject>> m_clients;
    QList<bool> m_answered;
};

} // namespace

// The order in which the checks of PDF files of several companies get the child readers: a
// newcomer's check (its company's only one) goes ahead of the further checks of others, by
// making one of them give way or at the next free reader, and a check that gave way goes on
// before the others' further checks. The order is seen in the readers' states: a check that
// never ends holds its reader (a sleeping child), one that gave way is stopped.
class TestBackendCheckTurns : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_programs.isValid());
        m_reader = readerAnsweringOnly(m_programs, kQuickMarker);
        QVERIFY(!m_reader.isEmpty());
    }

    // A company's further checks do not make others give way: once another company's check that
    // took a place ends, the check that gave way to it goes on, and that company's next checks
    // wait. So the pauses are left for newcomers: two more companies' single checks start at
    // once, the second one answered while the others hold both readers.
    void furtherChecksDoNotTakeOver()
    {
        Checks checks(m_reader);
        for (int index = 0; index < 3; ++index)
            checks.check(QStringLiteral("northwind"));
        QTRY_COMPARE(stalledReadersRunning(), 2);
        const int first = checks.check(QStringLiteral("globex"));
        checks.check(QStringLiteral("globex"));
        checks.check(QStringLiteral("globex"));
        QTRY_COMPARE(stalledReadersRunning(), 3);
        QTRY_COMPARE(stalledReaders('T'), 1);

        checks.leave(first);
        QTRY_COMPARE(stalledReaders('T'), 0);
        QTRY_COMPARE(stalledReadersRunning(), 2);

        checks.check(QStringLiteral("tailspin"));
        QTRY_COMPARE(stalledReadersRunning(), 3);
        QTRY_COMPARE(stalledReaders('T'), 1);
        const int newcomer = checks.check(QStringLiteral("fabrikam"), true);
        QTRY_VERIFY(checks.answered(newcomer));
        // Its place went back to the check that gave way for it, not to further checks.
        QTRY_COMPARE(stalledReaders('T'), 1);
        QCOMPARE(stalledReadersRunning(), 3);
    }

    // While both pauses are taken, a newcomer's check waits for a free reader, and gets the next
    // one before another company's first check that came earlier but has more behind it and
    // before the checks that gave way; once it is done, a check that gave way goes on before
    // further checks.
    void aNewcomerTakesTheNextFreeReader()
    {
        Checks checks(m_reader);
        checks.check(QStringLiteral("northwind"));
        checks.check(QStringLiteral("northwind"));
        QTRY_COMPARE(stalledReadersRunning(), 2);
        const int first = checks.check(QStringLiteral("globex"));
        QTRY_COMPARE(stalledReaders('T'), 1);
        checks.check(QStringLiteral("tailspin"));
        QTRY_COMPARE(stalledReaders('T'), 2);
        QTRY_COMPARE(stalledReadersRunning(), 4);
        checks.check(QStringLiteral("contoso"));
        checks.check(QStringLiteral("contoso"));
        const int newcomer = checks.check(QStringLiteral("fabrikam"), true);
        QVERIFY(!checks.answered(newcomer));

        checks.leave(first);
        QTRY_VERIFY(checks.answered(newcomer));
        QTRY_COMPARE(stalledReaders('T'), 1);
        QCOMPARE(stalledReadersRunning(), 3);
    }

private:
    QTemporaryDir m_programs;
    QString m_reader;
};

QTEST_GUILESS_MAIN(TestBackendCheckTurns)
#include "tst_backend_check_turns.moc"
