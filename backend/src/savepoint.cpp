#include "savepoint.h"

#include "database.h"

#include <cstdio>
#include <exception>

namespace {

// Every unit uses the same name: SQLite resolves a savepoint name to the most recent savepoint
// that has it, and units end in the reverse order of their start, so each RELEASE and ROLLBACK
// TO reaches its own unit.
const QString kName = QStringLiteral("unit");

} // namespace

Savepoint::Savepoint(const Database &database)
    : m_database(database)
{
    m_database.run(QStringLiteral("SAVEPOINT ") + kName);
}

Savepoint::~Savepoint()
{
    if (m_released)
        return;
    try {
        m_database.run(QStringLiteral("ROLLBACK TO ") + kName);
        m_database.run(QStringLiteral("RELEASE ") + kName);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Cannot roll back: %s\n", error.what());
    }
}

void Savepoint::release()
{
    m_database.run(QStringLiteral("RELEASE ") + kName);
    m_released = true;
}
