#include "savepoint.h"

#include "database.h"

#include <exception>

Savepoint::Savepoint(const Database &database)
    : m_database(database)
{
    m_database.run(QStringLiteral("SAVEPOINT unit"));
}

Savepoint::~Savepoint()
{
    if (m_released)
        return;
    try {
        m_database.run(QStringLiteral("ROLLBACK TO unit"));
        m_database.run(QStringLiteral("RELEASE unit"));
    } catch (const std::exception &) {
        // The connection failed underneath; there is nothing left to undo through it.
    }
}

void Savepoint::release()
{
    m_database.run(QStringLiteral("RELEASE unit"));
    m_released = true;
}
