#include "savepoint.h"

#include "database.h"

#include <cstdio>
#include <exception>

Savepoint::Savepoint(const Database &database, QString name)
    : m_database(database)
    , m_name(std::move(name))
{
    m_database.run(QStringLiteral("SAVEPOINT ") + m_name);
}

Savepoint::~Savepoint()
{
    if (!m_open)
        return;
    try {
        m_database.run(QStringLiteral("ROLLBACK TO ") + m_name);
        m_database.run(QStringLiteral("RELEASE ") + m_name);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Cannot roll back: %s\n", error.what());
    }
}

void Savepoint::commit()
{
    m_database.run(QStringLiteral("RELEASE ") + m_name);
    m_open = false;
}
