#include "support/expectations.h"
#include "support/knowledge_requests.h"
#include "support/stalled_reader.h"
#include "support/test_backend.h"

#include "http/request_transaction.h"
#include "storage/database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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

// Makes the commit of every transaction that runs the statement (an insert or a delete on a
// table) fail, as a full disk does when the log is written: the statement leaves a row whose
// deferred reference to nothing is found at COMMIT. The guard undoes it.
class FailingCommits
{
public:
    FailingCommits(const QString &databaseFile, const QString &statement, const QString &table)
        : m_database(databaseFile)
    {
        m_database.run(QStringLiteral("CREATE TABLE commit_gate (id INTEGER PRIMARY KEY)"));
        m_database.run(QStringLiteral("CREATE TABLE commit_blocker (gate INTEGER REFERENCES commit_gate(id) "
                                      "DEFERRABLE INITIALLY DEFERRED)"));
        m_database.run(QStringLiteral("CREATE TRIGGER fail_commits AFTER %1 ON %2 "
                                      "BEGIN INSERT INTO commit_blocker VALUES (1); END")
                           .arg(statement, table));
    }
    ~FailingCommits()
    {
        m_database.run(QStringLiteral("DROP TRIGGER fail_commits"));
        m_database.run(QStringLiteral("DROP TABLE commit_blocker"));
        m_database.run(QStringLiteral("DROP TABLE commit_gate"));
    }

private:
    Database m_database;
};

// The version of the item's upload waiting to be read, 0 when none waits.
qint64 waitingVersion(const QString &databaseFile, const QString &itemId)
{
    const Database data(databaseFile, Database::Access::ReadOnly);
    QSqlQuery query =
        data.run(QStringLiteral("SELECT content_version FROM knowledge_upload_files WHERE item_id = ?"), {itemId});
    return query.next() ? query.value(0).toLongLong() : 0;
}

} // namespace

// One request, one transaction: a request that fails half-way, or is refused, leaves nothing of
// what it did, and the files beside the database stay as its rows say. (An error may keep what
// was written before it: the sign-in tests show a code spent by a refused exchange.)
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

    void anErrorReplyUndoesWhatItsRequestWrote_data()
    {
        QTest::addColumn<int>("outcome");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("kept");
        QTest::newRow("HttpError thrown") << 0 << 404 << false;
        QTest::newRow("error reply returned") << 1 << 409 << false;
        QTest::newRow("HttpError keeping writes") << 2 << 400 << true;
        QTest::newRow("success") << 3 << 200 << true;
    }
    void anErrorReplyUndoesWhatItsRequestWrote()
    {
        QFETCH(int, outcome);
        QFETCH(int, status);
        QFETCH(bool, kept);
        const QTemporaryDir directory;
        const Database database(directory.filePath(QStringLiteral("data.sqlite")));
        database.run(QStringLiteral("CREATE TABLE written (id INTEGER)"));
        const QHttpServerResponse reply = RequestTransaction::reply(database, [&]() -> QHttpServerResponse {
            database.run(QStringLiteral("INSERT INTO written VALUES (1)"));
            switch (outcome) {
            case 0:
                throw HttpError::notFound(QStringLiteral("gone"));
            case 1:
                return QHttpServerResponse(QHttpServerResponse::StatusCode::Conflict);
            case 2:
                throw HttpError::badRequest(QStringLiteral("spent"), QStringLiteral("spent")).keepingWrites();
            default:
                return QHttpServerResponse(QHttpServerResponse::StatusCode::Ok);
            }
        });
        QCOMPARE(int(reply.statusCode()), status);
        QSqlQuery rows = database.run(QStringLiteral("SELECT COUNT(*) FROM written"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toInt() == 1, kept);
    }

    // An upload waits for its reading as a file; a request about the item whose commit fails
    // leaves that file, and the row that names it, as they were.
    void aFailedCommitLeavesTheWaitingFileInPlace_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("table");
        QTest::newRow("a new file") << QStringLiteral("PUT") << QStringLiteral("INSERT")
                                    << QStringLiteral("knowledge_upload_files");
        QTest::newRow("removal") << QStringLiteral("DELETE") << QStringLiteral("DELETE")
                                 << QStringLiteral("knowledge_items");
    }
    void aFailedCommitLeavesTheWaitingFileInPlace()
    {
        QFETCH(QString, request);
        QFETCH(QString, statement);
        QFETCH(QString, table);
        const QTemporaryDir programs;
        const std::unique_ptr<TestBackend> backend = backendWithStalledReader(programs);
        QVERIFY(backend);
        const KnowledgeRequests requests(backend->http(), backend->signIn().signIn(TestBackend::kAdmin).accessToken);
        const HttpReply created = requests.create(
            KnowledgeRequests::fileItem(QStringLiteral("Shifts"), "shifts.txt", "The night shift starts at ten."));
        QCOMPARE(created.status, 200);
        const QString itemId = jsonText(created.object(), "id");
        const qint64 version = waitingVersion(backend->databaseFile(), itemId);
        QVERIFY(version > 0);
        const QString waitingFile =
            backend->dataDirectory() + QStringLiteral("/uploads/%1.%2").arg(itemId).arg(version);
        QVERIFY2(QFile::exists(waitingFile), qPrintable(waitingFile));
        {
            const FailingCommits failing(backend->databaseFile(), statement, table);
            const HttpReply refused = request == QLatin1String("PUT")
                ? requests.update(
                    itemId,
                    KnowledgeRequests::fileItem(QStringLiteral("Shifts"), "shifts.txt", "The day shift starts at six."))
                : requests.remove(itemId);
            QCOMPARE(refused.status, 500);
        }
        QCOMPARE(jsonText(requests.itemNamed(QStringLiteral("Shifts")), "indexing_status"), QStringLiteral("pending"));
        QCOMPARE(waitingVersion(backend->databaseFile(), itemId), version);
        QVERIFY2(QFile::exists(waitingFile), "the file of the upload still waiting was removed");
        QCOMPARE(QDir(backend->dataDirectory() + QStringLiteral("/uploads")).entryList(QDir::Files),
                 QStringList{QFileInfo(waitingFile).fileName()});
    }
};

QTEST_GUILESS_MAIN(TestBackendTransactions)
#include "tst_backend_transactions.moc"
