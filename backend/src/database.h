#pragma once

#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// The backend's SQLite file. Every statement is constant text with "?" placeholders and its
// values bound separately: nothing from a request ever becomes part of the SQL.
class Database
{
public:
    // Opens (creating when missing) the file and its tables. Throws std::runtime_error when the
    // file cannot be opened or the schema cannot be made.
    explicit Database(const QString &filePath);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // True when the file held no tables before this object opened it.
    bool isNew() const { return m_isNew; }

    // Prepares, binds and executes one statement; throws std::runtime_error on failure.
    QSqlQuery run(const QString &sql, const QVariantList &values = {}) const;

    void beginTransaction() const;
    void commit() const;

private:
    void createSchema();

    QString m_connectionName;
    bool m_isNew = false;
};
