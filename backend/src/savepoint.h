#pragma once

#include <QString>

class Database;

// Makes the statements run while it lives one unit: released by commit(), rolled back when it
// is destroyed first (by an exception). A savepoint works inside an open transaction as well
// as outside one.
class Savepoint
{
public:
    Savepoint(const Database &database, QString name);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void commit();

private:
    const Database &m_database;
    QString m_name;
    bool m_open = true;
};
