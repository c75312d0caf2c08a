/*
 * Tests KeychainService, which saves AuthTokens as JSON in a keychain item and classifies what it
 * reads back. Most tests use MemoryKeychainItem, which can be preloaded, can fail a chosen
 * operation with a status code, can hold its answers back, and records each operation it receives.
 * A FakeClock fixes "now" for the expiry checks, and a FakeDelay stands in for the read timeout.
 * DiagnosticCapture collects the service's log lines, so each failure's exact message, and the
 * lack of any message on success, can be checked. The last test uses an item that suspends on
 * every operation to show that overlapping calls run one at a time.
 */
#include "auth/keychain_service.h"
#include "platform/clock/clock.h"
#include "platform/clock/delay.h"
#include "platform/keychain/memory_keychain_item.h"
#include "support/diagnostic_capture.h"

#include <QCoro/QCoroTask>
#include <QCoro/QCoroTimer>
#include <QTest>

using Kind = TokenValidationResult::Kind;
using Operation = MemoryKeychainItem::Operation;
// Registered so these enums can be types of QTest data columns.
Q_DECLARE_METATYPE(TokenValidationResult::Kind)
Q_DECLARE_METATYPE(MemoryKeychainItem::Operation)

namespace {

// Runs the event loop until the task finishes and returns its value, so the tests can read results
// in straight-line code.
template<typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class KeychainServiceTest : public QObject
{
    Q_OBJECT

private:
    // One fake clock shared by all tests. It is not advanced in this file, so tokens() and the
    // service see the same now.
    FakeClock m_clock;

    // Builds tokens issued now with refresh token "refresh". Without secondsLeft the expiry stays
    // empty, which classifiesWhatItReads shows reads back as Valid.
    AuthTokens tokens(const QString &access, std::optional<qint64> secondsLeft) const
    {
        AuthTokens result{access, QStringLiteral("refresh"), QStringLiteral("Bearer"), std::nullopt, m_clock.now()};
        if (secondsLeft)
            result.expiresAt = m_clock.now().addSecs(*secondsLeft);
        return result;
    }

private Q_SLOTS:
    // An empty item reads as Missing, and deleting nothing still counts as success, with no log
    // line in either case.
    void nothingStored()
    {
        MemoryKeychainItem item;
        KeychainService service(item, m_clock);
        DiagnosticCapture capture;
        QCOMPARE(await(service.retrieveTokens()).kind, Kind::Missing);
        QVERIFY(await(service.deleteTokens()));
        QVERIFY(capture.lines().isEmpty());
    }

    // Against the fixed clock, 200 seconds left already counts as Expired, while an hour counts as
    // Valid. tst_auth_tokens pins the margin at 300 seconds.
    void classifiesWhatItReads_data()
    {
        QTest::addColumn<bool>("hasExpiry");
        QTest::addColumn<qint64>("secondsLeft");
        QTest::addColumn<Kind>("kind");
        QTest::newRow("no expiry time") << false << qint64(0) << Kind::Valid;
        QTest::newRow("200 seconds ahead") << true << qint64(200) << Kind::Expired;
        QTest::newRow("an hour ahead") << true << qint64(3600) << Kind::Valid;
    }

    void classifiesWhatItReads()
    {
        QFETCH(bool, hasExpiry);
        QFETCH(qint64, secondsLeft);
        QFETCH(Kind, kind);
        MemoryKeychainItem item;
        KeychainService service(item, m_clock);
        QVERIFY(await(service.saveTokens(tokens(QStringLiteral("a1"), hasExpiry ? std::optional(secondsLeft) : std::nullopt))));
        const TokenValidationResult result = await(service.retrieveTokens());
        QCOMPARE(result.kind, kind);
        // Tokens come back with an Expired result too, not only with Valid.
        QVERIFY(result.tokens);
        QCOMPARE(result.tokens->accessToken, QStringLiteral("a1"));
    }

    // Stored JSON without tokenType reads as Invalid. The decode error is logged without the
    // stored token value, and the item is not deleted.
    void unreadableValueIsInvalidAndKept()
    {
        MemoryKeychainItem item;
        item.setStored(QByteArray(R"({"accessToken":"secret","issuedAt":1})"));
        KeychainService service(item, m_clock);
        DiagnosticCapture capture;
        QCOMPARE(await(service.retrieveTokens()).kind, Kind::Invalid);
        QCOMPARE(capture.lines(),
                 QStringList{QStringLiteral("KeychainService: Failed to decode tokens - Key not found at tokenType")});
        QVERIFY(item.stored());
    }

    // A locked or hung Secret Service may never answer: reading gives up in bounded time, leaves
    // the item alone and lets the next operation have its turn.
    void aKeychainThatDoesNotAnswerIsGivenUp()
    {
        MemoryKeychainItem item;
        const QByteArray stored = tokens(QStringLiteral("kept"), 3600).toJson();
        item.setStored(stored);
        // From here on the item keeps its answer to a read pending until releaseAnswers is called.
        item.holdAnswers();
        auto delay = std::make_shared<FakeDelay>();
        KeychainService service(item, m_clock, delay);
        DiagnosticCapture capture;

        QCoro::Task<TokenValidationResult> reading = service.retrieveTokens();
        QVERIFY(!reading.isReady());
        // The pending read has asked the injected delay for exactly one wait, of kReadTimeout.
        QCOMPARE(delay->requested(), QList<std::chrono::milliseconds>{KeychainService::kReadTimeout});
        // Firing the fake delay stands for the timeout running out. The read then ends as
        // Unavailable with no tokens.
        delay->elapse();
        const TokenValidationResult result = await(std::move(reading));
        QCOMPARE(result.kind, Kind::Unavailable);
        QVERIFY(!result.tokens);
        QCOMPARE(capture.lines(), QStringList{QStringLiteral("KeychainService: Failed to retrieve tokens - the keychain did not answer")});
        // Only one Read reached the item: the timeout neither retried the read nor removed the
        // item.
        QCOMPARE(item.operations(), QList<Operation>{Operation::Read});

        // The late answer is dropped; once the keychain answers again, reading works.
        item.releaseAnswers();
        // The abandoned read leaves the stored bytes untouched.
        QCOMPARE(item.stored(), std::optional(stored));
        const TokenValidationResult later = await(service.retrieveTokens());
        QCOMPARE(later.kind, Kind::Valid);
        QCOMPARE(later.tokens->accessToken, QStringLiteral("kept"));
    }

    // Each row fails one operation with status 7 and names the expected log line. The "add" row
    // starts with no item, so saving takes the add path. The "update" row starts with one, so
    // saving takes the update path.
    void failingStoreIsReported_data()
    {
        QTest::addColumn<Operation>("operation");
        QTest::addColumn<bool>("itemExists");
        QTest::addColumn<QString>("line");
        QTest::newRow("read, item kept") << Operation::Read << true
                              << QStringLiteral("KeychainService: Failed to retrieve tokens - OSStatus: 7");
        QTest::newRow("delete") << Operation::Remove << true
                                << QStringLiteral("KeychainService: Failed to delete tokens - OSStatus: 7");
        QTest::newRow("add") << Operation::Add << false
                             << QStringLiteral("KeychainService: Failed to store tokens - OSStatus: 7");
        QTest::newRow("update") << Operation::Update << true
                                << QStringLiteral("KeychainService: Failed to update tokens - OSStatus: 7");
    }

    void failingStoreIsReported()
    {
        QFETCH(Operation, operation);
        QFETCH(bool, itemExists);
        QFETCH(QString, line);
        MemoryKeychainItem item;
        const QByteArray before = tokens(QStringLiteral("old"), std::nullopt).toJson();
        if (itemExists)
            item.setStored(before);
        // Only the named operation fails. For Add and Update, the Read that comes first still
        // succeeds and decides which write is tried.
        item.failWith(operation, 7);
        KeychainService service(item, m_clock);
        DiagnosticCapture capture;
        switch (operation) {
        case Operation::Read:
            QCOMPARE(await(service.retrieveTokens()).kind, Kind::Unavailable);
            break;
        case Operation::Remove:
            QVERIFY(!await(service.deleteTokens()));
            break;
        case Operation::Add:
        case Operation::Update:
            QVERIFY(!await(service.saveTokens(tokens(QStringLiteral("new"), std::nullopt))));
            break;
        }
        QCOMPARE(capture.lines(), QStringList{line});
        // A failed operation leaves the stored bytes as they were: the old tokens where an item
        // existed, and nothing otherwise.
        QCOMPARE(item.stored(), itemExists ? std::optional(before) : std::nullopt);
    }

    // Each save reads first. An absent item is added, and an existing one is updated in place, not
    // removed and added again.
    void savingUpdatesInPlaceWhenTheItemExists()
    {
        MemoryKeychainItem item;
        KeychainService service(item, m_clock);
        QVERIFY(await(service.saveTokens(tokens(QStringLiteral("first"), 3600))));
        QCOMPARE(item.operations(), (QList<Operation>{Operation::Read, Operation::Add}));
        QVERIFY(await(service.saveTokens(tokens(QStringLiteral("second"), 3600))));
        // mid(2) skips the two operations of the first save.
        QCOMPARE(item.operations().mid(2), (QList<Operation>{Operation::Read, Operation::Update}));
        QCOMPARE(await(service.retrieveTokens()).tokens->accessToken, QStringLiteral("second"));
    }

    void overlappingOperationsRunOneAfterAnother()
    {
        // The Secret Service answers later; an item that suspends proves each operation runs whole.
        class SlowItem final : public KeychainItem
        {
        public:
            // Each method awaits step() before touching m_data. A second operation started while
            // one is suspended would therefore overlap with it and push maxInFlight above 1.
            QCoro::Task<ReadResult> read() override
            {
                co_await step();
                co_return m_data ? ReadResult{kSuccess, m_data} : ReadResult{kItemNotFound, std::nullopt};
            }
            QCoro::Task<int> add(QByteArray data) override
            {
                co_await step();
                // Refuses to overwrite existing data, so a save that skipped its read-first check
                // would fail here.
                if (m_data)
                    co_return kDuplicateItem;
                m_data = data;
                co_return kSuccess;
            }
            QCoro::Task<int> update(QByteArray data) override
            {
                co_await step();
                m_data = data;
                co_return kSuccess;
            }
            QCoro::Task<int> remove() override
            {
                co_await step();
                m_data.reset();
                co_return kSuccess;
            }
            // The highest number of operations seen inside step() at the same time.
            int maxInFlight = 0;

        private:
            QCoro::Task<void> step()
            {
                ++m_inFlight;
                maxInFlight = std::max(maxInFlight, m_inFlight);
                // A zero-time single-shot timer suspends the operation until the event loop turns,
                // giving any other queued operation its chance to start.
                QTimer timer;
                timer.setSingleShot(true);
                timer.start(0);
                co_await timer;
                --m_inFlight;
            }
            int m_inFlight = 0;
            std::optional<QByteArray> m_data;
        };

        SlowItem item;
        KeychainService service(item, m_clock);
        DiagnosticCapture capture;
        auto first = service.saveTokens(tokens(QStringLiteral("first"), 3600));
        auto second = service.saveTokens(tokens(QStringLiteral("second"), 3600));
        auto removal = service.deleteTokens();
        // All four calls are started before any is awaited. Run in call order, they leave "third"
        // stored.
        auto third = service.saveTokens(tokens(QStringLiteral("third"), 3600));
        QVERIFY(await(std::move(first)));
        QVERIFY(await(std::move(second)));
        QVERIFY(await(std::move(removal)));
        QVERIFY(await(std::move(third)));
        // A maximum of 1 shows that no operation began while another was suspended.
        QCOMPARE(item.maxInFlight, 1);
        QCOMPARE(await(service.retrieveTokens()).tokens->accessToken, QStringLiteral("third"));
        QVERIFY(capture.lines().isEmpty());
    }
};

QTEST_GUILESS_MAIN(KeychainServiceTest)
#include "keychain_service_test.moc"
