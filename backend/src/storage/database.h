#pragma once

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <functional>
#include <stdexcept>

// The backend's SQLite file (write-ahead log, synchronous=NORMAL).
//
// How store code uses it:
//
//   Statements. `m_database.run(sql, {values...})` runs one statement and returns its query;
//   read the rows forward with next() and value(i). Write the SQL as constant text with "?"
//   placeholders and pass every value separately: nothing from a request ever becomes part of
//   the SQL. Each distinct SQL text is prepared once and kept for the next run, so it costs
//   nothing to call the same statement on every request. Read the rows before running the same
//   SQL text again (a statement still being read is not reused: a fresh one is prepared then).
//
//   Transactions. Every HTTP request already runs inside one transaction: the server opens it
//   before the handler and commits it after the reply is made. An error reply (an HttpError
//   thrown, or a reply of status 400 or above) rolls the whole request back like any other
//   exception, unless the error keeps what was written before it (HttpError::keepingWrites(),
//   e.g. a spent one-time code). So endpoint and store code writes no BEGIN or COMMIT. Work
//   outside a request (seeding at start-up, a WebSocket message) or a step that must be
//   all-or-nothing by itself opens a scope:
//
//       Database::Transaction transaction(m_database);
//       m_database.run(...);
//       m_database.run(...);
//       transaction.commit(); // leaving the scope without it rolls back
//
//   Inside a request's transaction such a scope becomes a savepoint of it.
//
//   Files beside the database. What a transaction does to files (removing the ones it no longer
//   names) waits for its commit: `m_database.whenDone(committed, rolledBack)` runs the first
//   once the outermost transaction has committed, the second when what was written is rolled
//   back instead, so the files and the rows always agree.
//
//   Writing connections. Besides the request thread's, the background thread (BackgroundWriter)
//   writes through a connection of its own. A transaction of a writing connection takes the
//   write lock when it begins (BEGIN IMMEDIATE), waiting while the other holds it, so that no
//   transaction finds out half-way that another has written since it first read; each side
//   keeps its transactions short.
//
//   Reader threads. A route that only reads may answer with a Reply::reading: it runs later on
//   a thread with a read-only connection of its own (Access::ReadOnly) in a transaction of its
//   own, and sees everything committed before it. It gets that connection as its argument and
//   makes its store there (MeetingStore(database)); it never touches the objects of the handler.
class Database
{
public:
    class Transaction;
    // What a statement throws when the disk (or the file's size limit) has no room for what it writes.
    class StorageFull : public std::runtime_error
    {
    public:
        using std::runtime_error::runtime_error;
    };

    enum class Access {
        ReadWrite, // the one connection that writes: makes and upgrades the schema
        ReadOnly,  // a further connection, for reading beside it; any write fails
        // A writing connection on a disk with no room: it makes the schema as ReadWrite does,
        // then reads only; any write fails with StorageFull.
        WritesRefused,
    };

    // Opens (creating when missing) the file and its tables, bringing the schema of an older
    // file up to date. Throws std::runtime_error when the file cannot be opened, is of a newer
    // version or the schema cannot be made. A read-only connection opens a file of the current
    // schema only, which a read-write connection has made before.
    explicit Database(const QString &filePath, Access access = Access::ReadWrite);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // The versions of the schema, each made of the one before by one upgrade step. New tables
    // go in a new version at the end, so that files made before gain them when they are opened.
    enum class SchemaVersion {
        Base = 1,              // accounts, sessions, sign-ins, meetings
        Knowledge,             // knowledge items, the text search, the instant-answer log
        CalendarPrep,          // company domains, calendars, meeting preparations, feature pings
        LiveMeetings,          // the live state of recorded meetings
        SessionFamilies,       // refresh-token families; pages of a user's meetings read in order
        TranscriptionKeys,     // the speech-to-text service's temporary keys
        KnowledgeIndexing,     // uploads kept until indexed; what became of an item's text
        HiddenPassages,        // passages written a batch at a time, hidden until they replace the old
        UploadFiles,           // uploads waiting as files; the size of each item's uploaded file
        PassagesRemovedBehind, // passages of what was removed are removed after the request
        SearchByCompany,       // the text index matches within one company
    };
    static constexpr SchemaVersion kCurrentSchemaVersion = SchemaVersion::SearchByCompany;

    // True when the file held no tables before this object opened it.
    bool isNew() const { return m_versionAtOpen == 0; }
    // Whether the file was of an older version than this when this object opened it (and so
    // was brought to it then); a new file is older than every version.
    bool wasOlderThan(SchemaVersion version) const { return m_versionAtOpen < int(version); }

    QString filePath() const { return m_connection.databaseName(); }
    // Whether this is a read-only connection (Access::ReadOnly).
    bool isReadOnly() const { return m_access == Access::ReadOnly; }
    // A connection whose writes were refused (the disk had no room) writes from now on, as a
    // ReadWrite one; call on its thread, outside a transaction.
    void allowWrites() const;

    // Binds the values in order and executes the statement; throws std::runtime_error on failure.
    QSqlQuery run(const QString &sql, const QVariantList &values = {}) const;

    // Runs committed once what the open transaction wrote is committed (at once when none is
    // open), or rolledBack when it is rolled back instead (either may be empty). Both run on
    // this connection's thread; what they throw is printed, never passed on.
    void whenDone(std::function<void()> committed, std::function<void()> rolledBack = {}) const;

private:
    QSqlQuery statement(const QString &sql) const;
    void execute(const QString &sql) const;
    void begin() const;
    void commit() const;
    void rollback() const;
    void rollbackOpenTransaction() const;
    void resetStatements() const;
    // Runs (and forgets) the outcomes recorded since the given count, committed or rolled back.
    void finishOutcomes(qsizetype from, bool committed) const;
    void createSchema(int fromVersion);

    QString m_connectionName;
    mutable Access m_access;
    QSqlDatabase m_connection;
    int m_versionAtOpen = 0;
    mutable int m_transactionDepth = 0;
    mutable QHash<QString, QSqlQuery> m_statements;
    struct Outcome
    {
        std::function<void()> committed;
        std::function<void()> rolledBack;
    };
    mutable QList<Outcome> m_outcomes;
    // How many outcomes were recorded when each open transaction or savepoint began.
    mutable QList<qsizetype> m_outcomesAtBegin;
};

// A transaction, or a savepoint when one is already open. Rolls back unless committed.
class Database::Transaction
{
public:
    explicit Transaction(const Database &database);
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();

private:
    const Database &m_database;
    bool m_open = true;
};
