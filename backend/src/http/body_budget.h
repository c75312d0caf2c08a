#pragma once

#include <QtGlobal>

// The bytes of request bodies the backend holds at once, all clients together: those being
// received, and PDF uploads received that wait for their check.
class BodyBudget
{
public:
    explicit BodyBudget(qint64 maxBytes)
        : m_maxBytes(maxBytes)
    {
    }

    // Takes the bytes; false (taking nothing) when they would go beyond the budget.
    bool reserve(qint64 bytes)
    {
        if (m_bytes + bytes > m_maxBytes)
            return false;
        m_bytes += bytes;
        return true;
    }
    void release(qint64 bytes) { m_bytes -= bytes; }

private:
    qint64 m_maxBytes;
    qint64 m_bytes = 0;
};
