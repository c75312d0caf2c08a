#include "support/expectations.h"
#include "support/test_backend.h"

#include "storage/database.h"

#include <QTest>

namespace {

// Makes every insert into the table fail, through a connection of the test's own to the
// backend's file, until the returned guard drops the trigger again.
class FailingInserts
{
public:
    FailingInserts(const QString &databaseFile, const QString &table)
        : m_database(databaseFile)
    {
        m_database.run(QStringLiteral("CREATE TRIGGER fail_inserts BEFORE INSERT ON %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                           .arg(table));
    }
    ~FailingInserts() { m_database.run(QStringLiteral("DROP TRIGGER fail_inserts")); }

private:
    Database m_database;
};

} // namespace

// One request, one transaction: a request that fails half-way leaves nothing of what it did.
// (An error reply is an answer, and what its request wrote stays: the sign-in tests show a
// code spent by a refused exchange.)
class TestBackendTransactions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The sign-up stores the user, then the one-time code; the code cannot be stored.
    void aFailedSignUpLeavesNoUserBehind()
    {
        TestBackend backend;
        const QString email = QStringLiteral("half.signed.up@prospect.example");
        {
            const FailingInserts failing(backend.databaseFile(), QStringLiteral("authorization_codes"));
            const SignInDriver::Authorization authorization = backend.signIn().start(QStringLiteral("google"));
            QCOMPARE(backend.signIn().choose(authorization, email).status, 500);
        }
        const auto session = backend.signIn().signIn(email);
        QCOMPARE(session.reply.value(QLatin1String("is_new_user")).toBool(), true);
    }

    // The refresh marks the old session replaced, then stores the new one, which fails.
    void aFailedRefreshKeepsTheSession()
    {
        TestBackend backend;
        const auto session = backend.signIn().signIn(TestBackend::kAdmin);
        {
            const FailingInserts failing(backend.databaseFile(), QStringLiteral("sessions"));
            QCOMPARE(backend.signIn().refresh(session.refreshToken).status, 500);
        }
        QCOMPARE(backend.http().get(QStringLiteral("/auth/verify"), session.accessToken).status, 200);
        QCOMPARE(backend.signIn().refresh(session.refreshToken).status, 200);
    }
};

QTEST_GUILESS_MAIN(TestBackendTransactions)
#include "tst_backend_transactions.moc"
