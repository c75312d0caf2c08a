/*
 * Opens the backend's SQLite file on a connection with its own name, creates the schema in one
 * transaction when the file has none, and runs each statement prepared with its values bound by
 * position, turning every failure into std::runtime_error. The schema version is kept in SQLite's
 * user_version: 0 means a new file, the current version is accepted, and any other value stops the
 * open.
 */
#include "database.h"

#include "knowledge_schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include <stdexcept>

namespace {

// Written to user_version once the tables exist; the constructor refuses a file carrying any other
// non-zero value.
constexpr int kSchemaVersion = 2;

// One statement per entry, run one at a time by createSchema.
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

// The message joins the step with the driver's error text, as in "Cannot commit: " followed by
// that text.
[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw std::runtime_error((what + QStringLiteral(": ") + error.text()).toStdString());
}

} // namespace

// A random UUID in the connection name lets several Database objects live side by side in Qt's
// registry of named connections.
Database::Database(const QString &filePath)
    : m_connectionName(QStringLiteral("verbalo-backend-") + QUuid::createUuid().toString())
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    db.setDatabaseName(filePath);
    if (!db.open())
        fail(QStringLiteral("Cannot open ") + filePath, db.lastError());
    // SQLite enforces foreign keys per connection, so the ON DELETE CASCADE rules hold only
    // because each connection turns them on here.
    run(QStringLiteral("PRAGMA foreign_keys = ON"));
    QSqlQuery versionQuery = run(QStringLiteral("PRAGMA user_version"));
    const int version = versionQuery.next() ? versionQuery.value(0).toInt() : 0;
    // m_isNew is set only after createSchema has returned; a throw from it leaves the constructor
    // unfinished.
    if (version == 0) {
        createSchema();
        m_isNew = true;
    } else if (version != kSchemaVersion) {
        throw std::runtime_error(
            QStringLiteral("%1 has an unknown schema version %2; start with --fresh to replace it")
                .arg(filePath)
                .arg(version)
                .toStdString());
    }
}

Database::~Database()
{
    {
        // The handle is scoped so it is released before removeDatabase, which expects no copy of
        // the connection still in use.
        QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
}

QSqlQuery Database::run(const QString &sql, const QVariantList &values) const
{
    // false: the named connection is only looked up, never reopened; it stays open from the
    // constructor to the destructor.
    QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
    if (!query.prepare(sql))
        fail(QStringLiteral("Cannot prepare a statement"), query.lastError());
    // Values bind to the "?" placeholders in order, so their number and order must match the
    // statement.
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(QStringLiteral("A statement failed"), query.lastError());
    return query;
}

void Database::beginTransaction() const
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.transaction())
        fail(QStringLiteral("Cannot begin a transaction"), db.lastError());
}

void Database::commit() const
{
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    if (!db.commit())
        fail(QStringLiteral("Cannot commit"), db.lastError());
}

void Database::createSchema()
{
    beginTransaction();
    for (const char *statement : kSchema)
        run(QString::fromLatin1(statement));
    KnowledgeSchema::create(*this);
    // The version is written last, inside the same transaction, so it is committed only together
    // with the tables.
    run(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
    commit();
}
