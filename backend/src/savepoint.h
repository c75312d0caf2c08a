#pragma once

class Database;

// Makes a group of statements one unit: released (kept) by release(), rolled back when the
// object goes without it, as when an exception passes. Savepoints nest, so this works alone,
// inside a transaction that the caller already holds and inside another Savepoint.
class Savepoint {
public:
    explicit Savepoint(const Database &database);
    ~Savepoint();
    Savepoint(const Savepoint &) = delete;
    Savepoint &operator=(const Savepoint &) = delete;

    void release();

private:
    const Database &m_database;
    bool m_released = false;
};
