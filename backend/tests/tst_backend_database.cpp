/*
 * Checks the Database wrapper around a SQLite file: its journal settings, Transaction scopes that
 * nest as savepoints and roll back unless committed, StorageFull when the file cannot grow, kept
 * statements that are still being read, schema upgrades driven by user_version, and read-only
 * connections including ReaderPool start-up. The helpers in the anonymous namespace query and
 * insert through Database::run. runPlain prepares a file through a separate QSqlDatabase
 * connection, so the Database under test finds a file laid out the way another build left it. Each
 * test makes its own QTemporaryDir, so no file or connection state carries over from one test to
 * the next.
 */
#include "http/reader_pool.h"
#include "storage/database.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <stdexcept>

namespace {

// The number of companies whose name is the given one.
qint64 countNamed(const Database &database, const QString &name)
{
    // The values in the list bind to the ? placeholders in order. A query that yields no row gives
    // -1, which no QCOMPARE against 0 or 1 accepts, so a broken query fails the test instead of
    // passing as an empty count.
    QSqlQuery query = database.run(QStringLiteral("SELECT COUNT(*) FROM companies WHERE name = ?"), {name});
    return query.next() ? query.value(0).toLongLong() : -1;
}

// The id is the name with "-id" appended, so "kept" is stored under "kept-id". The remaining
// listed columns get fixed values, so callers only choose the name.
void addCompany(const Database &database, const QString &name)
{
    database.run(QStringLiteral("INSERT INTO companies (id, name, type, pricing_plan, enabled_features) "
                                "VALUES (?, ?, 'organization', 'business', '[]')"),
                 {name + QStringLiteral("-id"), name});
}

// The names of the companies, in order.
QStringList companyNames(const Database &database)
{
    // Sorting by name gives a fixed order to compare against, whatever the insertion order. The
    // sort is textual, which for the single digits used below matches numeric order.
    QSqlQuery query = database.run(QStringLiteral("SELECT name FROM companies ORDER BY name"));
    QStringList names;
    while (query.next())
        names.append(query.value(0).toString());
    return names;
}

// Runs statements on a file through a plain connection of its own.
void runPlain(const QString &file, const QStringList &statements)
{
    // Every call reuses the same connection name. The braced scope below must destroy db and each
    // QSqlQuery before removeDatabase runs, or Qt reports the connection as still in use and the
    // next call cannot add it cleanly.
    const QString name = QStringLiteral("plain");
    {
        // The SQLite driver creates the file if it does not exist, so runPlain can also make a
        // file from nothing.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        QVERIFY(db.open());
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            // A failing QVERIFY2 returns from this helper only; the calling test records the
            // failure and goes on. The statement text is printed to show which one failed.
            QVERIFY2(query.exec(statement), qPrintable(statement));
        }
    }
    QSqlDatabase::removeDatabase(name);
}

} // namespace

// The backend's SQLite file: its journal, its transactions and the statements it keeps.
class TestBackendDatabase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesAheadWithoutWaitingForTheDisk()
    {
        QTemporaryDir directory;
        const Database database(directory.filePath(QStringLiteral("data.sqlite")));
        QSqlQuery mode = database.run(QStringLiteral("PRAGMA journal_mode"));
        QVERIFY(mode.next());
        QCOMPARE(mode.value(0).toString(), QStringLiteral("wal"));
        QSqlQuery synchronous = database.run(QStringLiteral("PRAGMA synchronous"));
        QVERIFY(synchronous.next());
        QCOMPARE(synchronous.value(0).toInt(), 1); // NORMAL
    }

    // The first scope commits explicitly. The second leaves its scope without commit, so the
    // Transaction destructor must undo the insert; counts of 1 and 0 tell the two outcomes apart.
    void transactionsCommitOrRollBackAsAWhole()
    {
        QTemporaryDir directory;
        const Database database(directory.filePath(QStringLiteral("data.sqlite")));
        {
            Database::Transaction transaction(database);
            addCompany(database, QStringLiteral("kept"));
            transaction.commit();
        }
        {
            Database::Transaction transaction(database);
            addCompany(database, QStringLiteral("dropped"));
        }
        QCOMPARE(countNamed(database, QStringLiteral("kept")), 1);
        QCOMPARE(countNamed(database, QStringLiteral("dropped")), 0);
    }

    // A disk with no room (here the file's own page limit) fails the write with StorageFull; what
    // SQLite rolled back by itself is not rolled back again, and the connection goes on.
    void aWriteWithoutRoomFailsAsAWholeAndTheConnectionGoesOn()
    {
        QTemporaryDir directory;
        const Database database(directory.filePath(QStringLiteral("data.sqlite")));
        // The page count is read so that the limit set next equals the file's current size.
        QSqlQuery pages = database.run(QStringLiteral("PRAGMA page_count"));
        QVERIFY(pages.next());
        const qint64 pageCount = pages.value(0).toLongLong();
        pages.finish();
        // With max_page_count equal to the current page count, the file cannot grow by even one
        // page, so any insert that needs a new page fails.
        database.run(QStringLiteral("PRAGMA max_page_count = %1").arg(pageCount));
        // The first round inserts directly in the transaction; the second inserts inside a nested
        // savepoint. In both rounds "before" must be gone afterwards, which shows the whole outer
        // transaction is lost, not only the savepoint.
        for (const bool nested : {false, true}) {
            try {
                Database::Transaction transaction(database);
                addCompany(database, QStringLiteral("before"));
                // The optional lets the savepoint exist only in the nested round. Because it is
                // declared after transaction, it is still destroyed first, in reverse order of
                // construction.
                std::optional<Database::Transaction> savepoint;
                if (nested)
                    savepoint.emplace(database);
                // A 200,000-character name is far larger than the free space in the file's
                // existing pages, so this insert has to add pages and hits the limit.
                database.run(QStringLiteral("INSERT INTO companies (id, name, type, pricing_plan, enabled_features) "
                                            "VALUES ('large', ?, 'organization', 'business', '[]')"),
                             {QString(200'000, QLatin1Char('x'))});
                QFAIL("the write found room");
            } catch (const Database::StorageFull &) {
            }
            // Both destructors have run by this point, and the count is read outside any
            // transaction.
            QCOMPARE(countNamed(database, QStringLiteral("before")), 0);
        }
        // A thousand times the original count gives room again. The commit that follows shows the
        // same connection still works after both failures.
        database.run(QStringLiteral("PRAGMA max_page_count = %1").arg(pageCount * 1000));
        Database::Transaction transaction(database);
        addCompany(database, QStringLiteral("after"));
        transaction.commit();
        QCOMPARE(countNamed(database, QStringLiteral("after")), 1);
    }

    // In the first block, an inner scope without commit undoes only its own row, while a committed
    // inner scope keeps its row for the outer transaction. In the second block, an inner commit
    // alone does not make a row last, because the outer transaction is then rolled back.
    void anInnerScopeIsASavepointOfTheOuter()
    {
        QTemporaryDir directory;
        const Database database(directory.filePath(QStringLiteral("data.sqlite")));
        {
            Database::Transaction outer(database);
            addCompany(database, QStringLiteral("outer"));
            {
                Database::Transaction inner(database);
                addCompany(database, QStringLiteral("inner, rolled back"));
            }
            {
                Database::Transaction inner(database);
                addCompany(database, QStringLiteral("inner, released"));
                inner.commit();
            }
            // This is checked while outer is still open: the rolled-back savepoint's row is
            // already gone before the outer commit.
            QCOMPARE(countNamed(database, QStringLiteral("inner, rolled back")), 0);
            outer.commit();
        }
        QCOMPARE(countNamed(database, QStringLiteral("outer")), 1);
        QCOMPARE(countNamed(database, QStringLiteral("inner, released")), 1);

        {
            Database::Transaction outer(database);
            // Both scopes end together and are destroyed in reverse order: inner, already
            // committed, goes first, then outer without commit.
            Database::Transaction inner(database);
            addCompany(database, QStringLiteral("released, then the outer rolled back"));
            inner.commit();
        }
        QCOMPARE(countNamed(database, QStringLiteral("released, then the outer rolled back")), 0);
    }

    // Expected trace: 1 is kept by outer; 2 is committed by kept; 3 is undone when the exception
    // unwinds failing; 4 and 6 are committed by middle; 5 is dropped with its uncommitted scope; 7
    // is committed by caller. The result is 1, 2, 4, 6, 7.
    void nestedScopesKeepWhatIsCommittedAndUndoTheRest()
    {
        QTemporaryDir directory;
        const Database database(directory.filePath(QStringLiteral("data.sqlite")));
        {
            Database::Transaction caller(database);
            {
                Database::Transaction outer(database);
                addCompany(database, QStringLiteral("1"));
                {
                    Database::Transaction kept(database);
                    addCompany(database, QStringLiteral("2"));
                    kept.commit();
                }
                try {
                    Database::Transaction failing(database);
                    addCompany(database, QStringLiteral("3"));
                    // The exception unwinds through failing's destructor, which undoes row 3.
                    // Catching it inside outer's scope lets outer carry on with its earlier rows
                    // intact.
                    throw std::runtime_error("failed half-way");
                } catch (const std::runtime_error &) {
                }
                {
                    Database::Transaction middle(database);
                    addCompany(database, QStringLiteral("4"));
                    {
                        Database::Transaction dropped(database);
                        addCompany(database, QStringLiteral("5"));
                    }
                    // Row 6 is added after the nested rollback, which shows that undoing dropped
                    // left middle open and its row 4 in place.
                    addCompany(database, QStringLiteral("6"));
                    middle.commit();
                }
                outer.commit();
            }
            // Still inside the caller's transaction: the inner scopes did not end it.
            addCompany(database, QStringLiteral("7"));
            caller.commit();
        }
        QCOMPARE(companyNames(database), QStringList({"1", "2", "4", "6", "7"}));
    }

    // A kept statement whose rows are still being read is not run again under the reader.
    void aStatementBeingReadIsNotReusedUnderItsReader()
    {
        QTemporaryDir directory;
        const Database database(directory.filePath(QStringLiteral("data.sqlite")));
        // The transaction is never committed. Rows inserted in it are still visible to reads on
        // the same connection, and they are undone when the test ends.
        Database::Transaction transaction(database);
        const QStringList names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        for (const QString &name : names)
            addCompany(database, name);

        // The outer and nested loops run this same text with different bindings. If the nested
        // call were given the statement the outer loop is still stepping through, rebinding it to
        // "c" would cut the outer rows short.
        const QString sql = QStringLiteral("SELECT name FROM companies WHERE name >= ? ORDER BY name");
        QStringList outer;
        QStringList inner;
        // In the second round, the first round's queries are finished, so a kept statement can be
        // reused then; both rounds must give the same rows.
        for (int round = 0; round < 2; ++round) {
            QSqlQuery rows = database.run(sql, {QStringLiteral("a")});
            while (rows.next()) {
                outer.append(rows.value(0).toString());
                QSqlQuery nested = database.run(sql, {QStringLiteral("c")});
                while (nested.next())
                    inner.append(nested.value(0).toString());
            }
        }
        QCOMPARE(outer, names + names);
        // Each round has 3 outer rows, and each triggers one nested run, so 2 rounds make 6 nested
        // runs. Each nested run yields only "c", the one name that is at least "c".
        QCOMPARE(inner, QStringList(6, QStringLiteral("c")));
    }

    void aFileOfTheFirstVersionIsUpgraded()
    {
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("data.sqlite"));
        // This hand-built version-1 layout has sessions without the family_id and replaced
        // columns, plus one session row with id 7.
        runPlain(file, {QStringLiteral("CREATE TABLE sessions (id INTEGER PRIMARY KEY, user_id TEXT NOT NULL, "
                                       "access_hash TEXT NOT NULL UNIQUE, access_expires_at INTEGER NOT NULL, "
                                       "refresh_hash TEXT NOT NULL UNIQUE, refresh_expires_at INTEGER NOT NULL)"),
                        QStringLiteral("CREATE TABLE meetings (id TEXT PRIMARY KEY, user_id TEXT, start_at INTEGER)"),
                        QStringLiteral("CREATE INDEX meetings_by_user ON meetings(user_id, start_at)"),
                        QStringLiteral("INSERT INTO sessions VALUES (7, 'u', 'a', 1, 'r', 2)"),
                        QStringLiteral("PRAGMA user_version = 1")});

        const Database database(file);
        // The file already holds a schema, so the Database opens it as an existing file, not a new
        // one.
        QVERIFY(!database.isNew());
        QSqlQuery session = database.run(QStringLiteral("SELECT family_id, replaced FROM sessions WHERE id = 7"));
        QVERIFY(session.next());
        // The upgrade is expected to fill family_id from the session's id, so id 7 becomes
        // "session-7". replaced starts at 0.
        QCOMPARE(session.value(0).toString(), QStringLiteral("session-7"));
        QCOMPARE(session.value(1).toInt(), 0);
        QSqlQuery version = database.run(QStringLiteral("PRAGMA user_version"));
        QVERIFY(version.next());
        // Only a rise above 1 is checked here; the exact version reached is checked in the next
        // test.
        QVERIFY(version.value(0).toInt() > 1);
    }

    // Builds before the calendar and live-meeting tables were steps of the schema made them at
    // every start: a file of such a build holds them already at version 2.
    void aFileThatHoldsTheTablesOfALaterStepIsUpgraded()
    {
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("data.sqlite"));
        {
            // The current Database builds a complete file first, so the file holds every table the
            // later steps add.
            const Database database(file);
            addCompany(database, QStringLiteral("kept"));
        }
        // Indexes go before the columns they cover, because SQLite refuses to drop an indexed
        // column. The statements strip what the steps after version 2 added, then stamp the file
        // as version 2.
        runPlain(file,
                 {QStringLiteral("DROP INDEX sessions_by_family"),
                  QStringLiteral("ALTER TABLE sessions DROP COLUMN family_id"),
                  QStringLiteral("ALTER TABLE sessions DROP COLUMN replaced"),
                  QStringLiteral("DROP TABLE knowledge_uploads"),
                  QStringLiteral("ALTER TABLE knowledge_items DROP COLUMN indexing_status"),
                  QStringLiteral("ALTER TABLE knowledge_items DROP COLUMN indexing_note"),
                  QStringLiteral("DROP INDEX search_passages_hidden"),
                  QStringLiteral("ALTER TABLE search_passages DROP COLUMN hidden"),
                  QStringLiteral("DROP TABLE knowledge_upload_files"),
                  QStringLiteral("ALTER TABLE knowledge_items DROP COLUMN file_bytes"),
                  QStringLiteral("DROP TRIGGER knowledge_items_removed_from_search"),
                  QStringLiteral("DROP TRIGGER meetings_removed_from_search"),
                  QStringLiteral("DROP TABLE search_removed_sources"), QStringLiteral("PRAGMA user_version = 2")});

        const Database database(file);
        QVERIFY(!database.isNew());
        // Not older than Knowledge but older than CalendarPrep places Knowledge at or below
        // version 2 and CalendarPrep above it.
        QVERIFY(!database.wasOlderThan(Database::SchemaVersion::Knowledge));
        QVERIFY(database.wasOlderThan(Database::SchemaVersion::CalendarPrep));
        // The company row from before the stripping must survive the upgrade.
        QCOMPARE(countNamed(database, QStringLiteral("kept")), 1);
        // isActive is true only if the SELECT prepared and ran, which means both session columns
        // were added again.
        QVERIFY(database.run(QStringLiteral("SELECT family_id, replaced FROM sessions")).isActive());
        QSqlQuery version = database.run(QStringLiteral("PRAGMA user_version"));
        QVERIFY(version.next());
        QCOMPARE(version.value(0).toInt(), int(Database::kCurrentSchemaVersion));
    }

    // The notes of meetings stored before the text search existed are searched too.
    void meetingsOfAFileWithoutSearchAreIndexedAfterTheUpgrade()
    {
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("data.sqlite"));
        runPlain(file, {QStringLiteral("CREATE TABLE sessions (id INTEGER PRIMARY KEY, user_id TEXT NOT NULL, "
                                       "access_hash TEXT NOT NULL UNIQUE, access_expires_at INTEGER NOT NULL, "
                                       "refresh_hash TEXT NOT NULL UNIQUE, refresh_expires_at INTEGER NOT NULL)"),
                        QStringLiteral("CREATE TABLE meetings (id TEXT PRIMARY KEY, user_id TEXT, start_at INTEGER)"),
                        QStringLiteral("CREATE INDEX meetings_by_user ON meetings(user_id, start_at)"),
                        QStringLiteral("INSERT INTO meetings VALUES ('m-1', 'u', 1)"),
                        QStringLiteral("PRAGMA user_version = 1")});

        const Database database(file);
        QVERIFY(database.wasOlderThan(Database::SchemaVersion::Knowledge));
        // search_stale_meetings lists meetings whose notes still need indexing. The meeting
        // inserted before the upgrade must appear in it.
        QSqlQuery stale = database.run(QStringLiteral("SELECT meeting_id FROM search_stale_meetings"));
        QVERIFY(stale.next());
        QCOMPARE(stale.value(0).toString(), QStringLiteral("m-1"));
    }

    void aFileOfALaterVersionIsRefused()
    {
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("data.sqlite"));
        // The file has no tables, only a version above any this build knows, so constructing a
        // Database on it must throw instead of opening it.
        runPlain(file, {QStringLiteral("PRAGMA user_version = 99")});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Database database(file));
    }

    // The connections of the reader threads: they see what the main connection commits, and
    // nothing they are handed can write.
    void aReadOnlyConnectionReadsWhatIsCommittedButNeverWrites()
    {
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("data.sqlite"));
        const Database database(file);
        addCompany(database, QStringLiteral("Northwind"));
        // A second connection opens the same file read-only, next to the main one.
        const Database reader(file, Database::Access::ReadOnly);
        QCOMPARE(companyNames(reader), QStringList{QStringLiteral("Northwind")});

        {
            Database::Transaction transaction(database);
            addCompany(database, QStringLiteral("Globex"));
            // The insert is not yet committed, so with the WAL journal the reader still sees the
            // last committed state.
            QCOMPARE(companyNames(reader), QStringList{QStringLiteral("Northwind")});
            transaction.commit();
        }
        // After the commit, the reader's next query sees the new row. The names come back sorted,
        // not in insertion order.
        QCOMPARE(companyNames(reader), (QStringList{QStringLiteral("Globex"), QStringLiteral("Northwind")}));

        // Both an insert and a delete through the read-only connection must throw
        // std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, addCompany(reader, QStringLiteral("Initech")));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, reader.run(QStringLiteral("DELETE FROM companies")));
        // The main connection still has both rows, so neither refused write changed anything.
        QCOMPARE(companyNames(database), (QStringList{QStringLiteral("Globex"), QStringLiteral("Northwind")}));
    }

    // A reader opens only a file the main connection has made or brought up to date; on any
    // other, the pool of readers does not start.
    void readersNeedAFileOfTheCurrentSchema_data()
    {
        // Each row names what the file holds before a reader opens it.
        QTest::addColumn<QStringList>("statements"); // what the file holds
        // An empty list skips runPlain, so the file never exists.
        QTest::newRow("missing file") << QStringList();
        // An unrelated table with no version stamp stands for a file this program did not make.
        QTest::newRow("empty file") << QStringList{QStringLiteral("CREATE TABLE unrelated (x)")};
        QTest::newRow("older version") << QStringList{QStringLiteral("CREATE TABLE companies (id TEXT)"),
                                                      QStringLiteral("PRAGMA user_version = 1")};
        QTest::newRow("later version") << QStringList{QStringLiteral("PRAGMA user_version = 99")};
    }

    void readersNeedAFileOfTheCurrentSchema()
    {
        QFETCH(QStringList, statements);
        QTemporaryDir directory;
        const QString file = directory.filePath(QStringLiteral("data.sqlite"));
        // runPlain is skipped for the missing-file row, because opening through the SQLite driver
        // would create the file.
        if (!statements.isEmpty())
            runPlain(file, statements);
        // Both a lone read-only Database and a ReaderPool must refuse the file by throwing
        // std::runtime_error.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, Database reader(file, Database::Access::ReadOnly));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, ReaderPool pool(file, 3));
    }
};

// Q_OBJECT in a .cpp file needs its generated moc output included at the end. QTEST_GUILESS_MAIN
// runs the tests under a QCoreApplication.
QTEST_GUILESS_MAIN(TestBackendDatabase)
#include "tst_backend_database.moc"
