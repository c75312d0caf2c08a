#include "http/reader_pool.h"
#include "storage/database.h"

#include <QObject>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace {

// Holds the readings that wait on it on their reader threads until the test lets them go, as the
// long making of a large reply would; bounded, so that a test that fails never hangs.
class Latch
{
public:
    void wait()
    {
        std::unique_lock lock(m_mutex);
        m_opened.wait_for(lock, std::chrono::seconds(20), [this] { return m_open; });
    }

    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_opened;
    bool m_open = false;
};

QHttpServerResponse ok()
{
    return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
}

} // namespace

// The reader threads and the readings whose reply may be large: such a reading is made short
// first, and once it gives up, made long on all threads but one at most.
class TestBackendReaderPool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_directory.isValid());
        m_file = m_directory.filePath(QStringLiteral("verbalo-backend.sqlite"));
        const Database made(m_file); // the schema, for the threads' read-only connections
    }

    // While two companies' large replies would hold both reader threads for long (held here),
    // one is made and the other waits: a third company's reading is answered on the thread left.
    void aThreadIsLeftWhileLargeRepliesAreMade()
    {
        Latch latch;
        std::atomic<int> makingLong{0};
        const Reply::Reading large = [&](const Database &, Reply::Extent extent) -> std::optional<QHttpServerResponse> {
            if (extent == Reply::Extent::Short)
                return std::nullopt; // its reply grows beyond a short one's
            ++makingLong;
            latch.wait();
            return ok();
        };
        QObject northwind;
        QObject globex;
        QObject tailspin;
        int largeAnswered = 0;
        bool smallAnswered = false;
        {
            ReaderPool pool(m_file, 2);
            // Before the pool waits for its threads, also when a check fails.
            const auto letGo = qScopeGuard([&latch] { latch.open(); });
            pool.run({QStringLiteral("northwind"), &northwind, {}}, large,
                     [&](QHttpServerResponse) { ++largeAnswered; });
            pool.run({QStringLiteral("globex"), &globex, {}}, large, [&](QHttpServerResponse) { ++largeAnswered; });
            QTRY_COMPARE(makingLong.load(), 1);
            QCOMPARE(pool.waiting(), 1);

            pool.run(
                {QStringLiteral("tailspin"), &tailspin, {}},
                [](const Database &, Reply::Extent) { return std::optional<QHttpServerResponse>(ok()); },
                [&](QHttpServerResponse) { smallAnswered = true; });
            QTRY_VERIFY(smallAnswered);
            QCOMPARE(makingLong.load(), 1);
            QCOMPARE(largeAnswered, 0);

            latch.open();
            QTRY_COMPARE(largeAnswered, 2);
            QCOMPARE(makingLong.load(), 2);
        }
    }

    // A large reading whose client goes while it is made short is not made long: the company's
    // next reading goes on at once, while another's long reading holds the long place.
    void aLargeReadingWhoseClientWentIsNotMadeLong()
    {
        Latch longLatch;
        Latch shortLatch;
        std::atomic<int> makingLong{0};
        std::atomic<int> makingShort{0};
        const Reply::Reading large = [&](const Database &, Reply::Extent extent) -> std::optional<QHttpServerResponse> {
            if (extent == Reply::Extent::Short) {
                ++makingShort;
                if (makingShort > 1)
                    shortLatch.wait();
                return std::nullopt;
            }
            ++makingLong;
            longLatch.wait();
            return ok();
        };
        QObject northwind;
        auto leaving = std::make_unique<QObject>();
        QObject staying;
        bool nextAnswered = false;
        {
            ReaderPool pool(m_file, 2);
            const auto letGo = qScopeGuard([&] {
                shortLatch.open();
                longLatch.open();
            });
            pool.run({QStringLiteral("northwind"), &northwind, {}}, large, [](QHttpServerResponse) {});
            QTRY_COMPARE(makingLong.load(), 1);
            pool.run({QStringLiteral("globex"), leaving.get(), {}}, large, [](QHttpServerResponse) {});
            QTRY_COMPARE(makingShort.load(), 2);
            pool.run(
                {QStringLiteral("globex"), &staying, {}},
                [](const Database &, Reply::Extent) { return std::optional<QHttpServerResponse>(ok()); },
                [&](QHttpServerResponse) { nextAnswered = true; });

            leaving.reset();
            shortLatch.open();
            QTRY_VERIFY(nextAnswered);
            QCOMPARE(pool.dropped(), 1);
            QCOMPARE(makingLong.load(), 1);
        }
    }

private:
    QTemporaryDir m_directory;
    QString m_file;
};

QTEST_GUILESS_MAIN(TestBackendReaderPool)
#include "tst_backend_reader_pool.moc"
