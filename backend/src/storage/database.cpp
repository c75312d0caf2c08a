#include "storage/database.h"

#include "storage/calendar_prep_schema.h"
#include "storage/knowledge_schema.h"
#include "storage/live_meeting_schema.h"
#include "storage/transcription_key_schema.h"

#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QUuid>

#include <sqlite3.h>

#include <cstdio>
#include <span>
#include <stdexcept>

namespace {

using Statements = std::span<const char *const>;

// The tables of a new file, as the first version of the schema made them; the upgrade steps
// below bring them to the current version.
const char *const kSchema[] = {
    "CREATE TABLE companies ("
    " id TEXT PRIMARY KEY,"
    " name TEXT NOT NULL,"
    " type TEXT NOT NULL,"
    " pricing_plan TEXT NOT NULL,"
    " enabled_features TEXT NOT NULL)",

    "CREATE TABLE users ("
    " id TEXT PRIMARY KEY,"
    " company_id TEXT REFERENCES companies(id) ON DELETE CASCADE,"
    " email TEXT NOT NULL UNIQUE COLLATE NOCASE,"
    " role TEXT NOT NULL,"
    " first_name TEXT,"
    " last_name TEXT,"
    " work_role TEXT)",

    // One row per issued access and refresh token pair, both kept only as hashes.
    "CREATE TABLE sessions ("
    " id INTEGER PRIMARY KEY,"
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " access_hash TEXT NOT NULL UNIQUE,"
    " access_expires_at INTEGER NOT NULL,"
    " refresh_hash TEXT NOT NULL UNIQUE,"
    " refresh_expires_at INTEGER NOT NULL)",

    // A browser sign-in between the login-address request and the code exchange.
    "CREATE TABLE logins ("
    " id TEXT PRIMARY KEY,"
    " provider TEXT NOT NULL,"
    " state TEXT NOT NULL,"
    " redirect_uri TEXT NOT NULL,"
    " code_challenge TEXT NOT NULL,"
    " expires_at INTEGER NOT NULL,"
    " completed INTEGER NOT NULL DEFAULT 0)",

    "CREATE TABLE authorization_codes ("
    " code_hash TEXT PRIMARY KEY,"
    " login_id TEXT NOT NULL REFERENCES logins(id) ON DELETE CASCADE,"
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " is_new_user INTEGER NOT NULL,"
    " expires_at INTEGER NOT NULL)",

    // transcript, instant_answer_logs, knowledge_analysis and calendar_event hold compact JSON
    // text, valid by construction: replies copy it as it is.
    "CREATE TABLE meetings ("
    " id TEXT PRIMARY KEY,"
    " company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,"
    " user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " calendar_event TEXT,"
    " meeting_prep_id TEXT,"
    " title TEXT NOT NULL,"
    " application TEXT NOT NULL,"
    " start_at INTEGER NOT NULL,"
    " end_at INTEGER NOT NULL,"
    " transcript TEXT NOT NULL,"
    " instant_answer_logs TEXT NOT NULL,"
    " meeting_type TEXT NOT NULL,"
    " notes TEXT NOT NULL,"
    " knowledge_analysis TEXT NOT NULL)",

    "CREATE TABLE meeting_customer_domains ("
    " meeting_id TEXT NOT NULL REFERENCES meetings(id) ON DELETE CASCADE,"
    " position INTEGER NOT NULL,"
    " domain TEXT NOT NULL COLLATE NOCASE,"
    " PRIMARY KEY (meeting_id, position))",

    "CREATE INDEX meetings_by_company ON meetings(company_id, start_at)",
    "CREATE INDEX meetings_by_user ON meetings(user_id, start_at)",
    "CREATE INDEX customer_domains_by_domain ON meeting_customer_domains(domain)",
};

// Sessions of one sign-in form a family: a refresh replaces the session by a new one of its
// family and keeps the replaced row, so that a replaced refresh token presented again is
// recognised (and revokes the family) instead of being merely unknown.
const char *const kSessionFamilies[] = {
    "ALTER TABLE sessions ADD COLUMN family_id TEXT NOT NULL DEFAULT ''",
    "ALTER TABLE sessions ADD COLUMN replaced INTEGER NOT NULL DEFAULT 0",
    "UPDATE sessions SET family_id = 'session-' || id",
    "CREATE INDEX sessions_by_family ON sessions(family_id)",
    // A user's meetings in the order of their pages, read without sorting.
    "DROP INDEX meetings_by_user",
    "CREATE INDEX meetings_by_user ON meetings(user_id, start_at DESC, id)",
};

// The statements that make a version of the schema of the one before; every area keeps its
// own in its own file.
Statements upgradeTo(Database::SchemaVersion version)
{
    switch (version) {
    case Database::SchemaVersion::Base:
        return kSchema;
    case Database::SchemaVersion::Knowledge:
        return KnowledgeSchema::statements();
    case Database::SchemaVersion::CalendarPrep:
        return CalendarPrepSchema::statements();
    case Database::SchemaVersion::LiveMeetings:
        return LiveMeetingSchema::statements();
    case Database::SchemaVersion::SessionFamilies:
        return kSessionFamilies;
    case Database::SchemaVersion::TranscriptionKeys:
        return TranscriptionKeySchema::statements();
    case Database::SchemaVersion::KnowledgeIndexing:
        return KnowledgeSchema::indexing();
    case Database::SchemaVersion::HiddenPassages:
        return KnowledgeSchema::hiddenPassages();
    case Database::SchemaVersion::UploadFiles:
        return KnowledgeSchema::uploadFiles();
    case Database::SchemaVersion::PassagesRemovedBehind:
        return KnowledgeSchema::passagesRemovedBehind();
    case Database::SchemaVersion::SearchByCompany:
        return KnowledgeSchema::searchByCompany();
    }
    return {};
}

const int kSchemaVersion = int(Database::kCurrentSchemaVersion);

// How long a transaction waits for the write lock that another connection holds.
constexpr int kBusyTimeoutMs = 10'000;

[[noreturn]] void fail(const QString &what, const QSqlError &error, Database::Access access = Database::Access::ReadWrite)
{
    const std::string message = (what + QStringLiteral(": ") + error.text()).toStdString();
    if (error.nativeErrorCode() == QString::number(SQLITE_FULL)
        || (access == Database::Access::WritesRefused && error.nativeErrorCode() == QString::number(SQLITE_READONLY)))
        throw Database::StorageFull(message);
    throw std::runtime_error(message);
}

// A statement whose rows a caller is still reading.
bool isBeingRead(const QSqlQuery &query)
{
    return query.isActive() && query.isSelect() && query.at() != QSql::AfterLastRow;
}

// SQLite counts every allocation of every connection under one lock of the whole process;
// with reader threads beside the main connection, waiting for that lock took more time than
// the queries. It can only be turned off before the first connection is opened, so it is
// done then (later calls change nothing).
void turnOffMemoryStatistics()
{
    static const int result = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    Q_UNUSED(result)
}

} // namespace

Database::Database(const QString &filePath, Access access)
    : m_connectionName(QStringLiteral("verbalo-backend-") + QUuid::createUuid().toString())
    , m_access(access)
{
    turnOffMemoryStatistics();
    m_connection = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_connection.setDatabaseName(filePath);
    if (!m_connection.open())
        fail(QStringLiteral("Cannot open ") + filePath, m_connection.lastError());
    // Waits for the other writing connection's transaction rather than failing at once.
    execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(kBusyTimeoutMs));
    if (access == Access::ReadOnly) {
        execute(QStringLiteral("PRAGMA query_only = ON"));
    } else {
        // A commit appends to the write-ahead log without waiting for the disk; only checkpoints
        // sync. A crash of the machine may lose the last commits, never the file.
        execute(QStringLiteral("PRAGMA journal_mode = WAL"));
        execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
        execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    QSqlQuery versionQuery = run(QStringLiteral("PRAGMA user_version"));
    const int version = versionQuery.next() ? versionQuery.value(0).toInt() : 0;
    versionQuery.finish();
    if (access == Access::ReadOnly && version != kSchemaVersion) {
        throw std::runtime_error(QStringLiteral("%1 has schema version %2, not %3, for reading")
                                     .arg(filePath)
                                     .arg(version)
                                     .arg(kSchemaVersion)
                                     .toStdString());
    }
    if (version > kSchemaVersion) {
        throw std::runtime_error(
            QStringLiteral("%1 has an unknown schema version %2; start with --fresh to replace it")
                .arg(filePath)
                .arg(version)
                .toStdString());
    }
    m_versionAtOpen = version;
    if (version < kSchemaVersion)
        createSchema(version);
    if (access == Access::WritesRefused)
        execute(QStringLiteral("PRAGMA query_only = ON"));
}

void Database::allowWrites() const
{
    if (m_access != Access::WritesRefused)
        return;
    execute(QStringLiteral("PRAGMA query_only = OFF"));
    m_access = Access::ReadWrite;
}

Database::~Database()
{
    m_statements.clear();
    m_connection.close();
    m_connection = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query = statement(sql);
    for (qsizetype index = 0; index < values.size(); ++index)
        query.bindValue(int(index), values.at(index));
    if (!query.exec())
        fail(QStringLiteral("A statement failed"), query.lastError(), m_access);
    return query;
}

QSqlQuery Database::statement(const QString &sql) const
{
    // Kept statements are reset when the outermost transaction ends; outside one, nothing
    // would reset them, so a statement made there lives only as long as its caller keeps it.
    if (m_transactionDepth > 0) {
        const auto kept = m_statements.constFind(sql);
        if (kept != m_statements.constEnd() && !isBeingRead(*kept)) {
            // Copies of a QSqlQuery share its one prepared statement, which is what is wanted
            // here; Qt 6 marks the copy deprecated only to steer other code to moving.
            QT_WARNING_PUSH
            QT_WARNING_DISABLE_DEPRECATED
            return *kept;
            QT_WARNING_POP
        }
    }
    QSqlQuery query(m_connection);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        fail(QStringLiteral("Cannot prepare a statement"), query.lastError());
    if (m_transactionDepth > 0 && !m_statements.contains(sql)) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        m_statements.insert(sql, query);
        QT_WARNING_POP
    }
    return query;
}

void Database::execute(const QString &sql) const
{
    // Statements without values and rows (BEGIN, COMMIT, ...): prepared once as well.
    auto kept = m_statements.find(sql);
    if (kept == m_statements.end()) {
        QSqlQuery query(m_connection);
        if (!query.prepare(sql))
            fail(QStringLiteral("Cannot prepare ") + sql, query.lastError());
        kept = m_statements.insert(sql, std::move(query));
    }
    if (!kept->exec())
        fail(QStringLiteral("Cannot run ") + sql, kept->lastError(), m_access);
    kept->finish();
}

void Database::begin() const
{
    if (m_transactionDepth > 0)
        execute(QStringLiteral("SAVEPOINT level%1").arg(m_transactionDepth));
    else if (m_access != Access::ReadWrite)
        execute(QStringLiteral("BEGIN"));
    else
        execute(QStringLiteral("BEGIN IMMEDIATE"));
    ++m_transactionDepth;
    m_outcomesAtBegin.append(m_outcomes.size());
}

void Database::commit() const
{
    --m_transactionDepth;
    const qsizetype outcomesAtBegin = m_outcomesAtBegin.takeLast();
    if (m_transactionDepth > 0) {
        try {
            execute(QStringLiteral("RELEASE level%1").arg(m_transactionDepth));
        } catch (...) {
            finishOutcomes(outcomesAtBegin, false);
            throw;
        }
        return;
    }
    resetStatements();
    try {
        execute(QStringLiteral("COMMIT"));
    } catch (...) {
        rollbackOpenTransaction();
        finishOutcomes(0, false);
        throw;
    }
    finishOutcomes(0, true);
}

void Database::rollback() const
{
    --m_transactionDepth;
    const qsizetype outcomesAtBegin = m_outcomesAtBegin.takeLast();
    // Whatever happens to the statements, what the files of this scope would become is undone.
    const auto undo = qScopeGuard([&] { finishOutcomes(outcomesAtBegin, false); });
    if (m_transactionDepth > 0) {
        execute(QStringLiteral("ROLLBACK TO level%1").arg(m_transactionDepth));
        execute(QStringLiteral("RELEASE level%1").arg(m_transactionDepth));
        return;
    }
    resetStatements();
    rollbackOpenTransaction();
}

void Database::whenDone(std::function<void()> committed, std::function<void()> rolledBack) const
{
    m_outcomes.append({std::move(committed), std::move(rolledBack)});
    if (m_transactionDepth == 0)
        finishOutcomes(m_outcomes.size() - 1, true);
}

void Database::finishOutcomes(qsizetype from, bool committed) const
{
    const QList<Outcome> finished = m_outcomes.sliced(from);
    m_outcomes.resize(from);
    for (const Outcome &outcome : finished) {
        const std::function<void()> &action = committed ? outcome.committed : outcome.rolledBack;
        if (!action)
            continue;
        try {
            action();
        } catch (const std::exception &error) {
            std::fprintf(stderr, "After a transaction: %s\n", error.what());
        }
    }
}

void Database::rollbackOpenTransaction() const
{
    // A failure such as a full disk makes SQLite roll the transaction back by itself.
    const QVariant handle = m_connection.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") == 0
        && sqlite3_get_autocommit(*static_cast<sqlite3 *const *>(handle.constData())))
        return;
    execute(QStringLiteral("ROLLBACK"));
}

void Database::resetStatements() const
{
    for (QSqlQuery &query : m_statements) {
        if (query.isActive())
            query.finish();
    }
}

void Database::createSchema(int fromVersion)
{
    Transaction transaction(*this);
    for (int version = fromVersion + 1; version <= kSchemaVersion; ++version) {
        for (const char *statement : upgradeTo(SchemaVersion(version)))
            execute(QString::fromLatin1(statement));
    }
    execute(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    transaction.commit();
    // The schema's statements run once: keep only those of the transactions.
    m_statements.clear();
}

Database::Transaction::Transaction(const Database &database)
    : m_database(database)
{
    m_database.begin();
}

Database::Transaction::~Transaction()
{
    if (!m_open)
        return;
    try {
        m_database.rollback();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Rollback failed: %s\n", error.what());
    }
}

void Database::Transaction::commit()
{
    m_open = false;
    m_database.commit();
}
