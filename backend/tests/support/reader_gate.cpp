/*
 * Lets a test park one backend thread inside starting: hold arms the gate, and the next thread to
 * start waits on the condition until release or 20 seconds. The gate then disarms itself.
 */
#include "support/reader_gate.h"

#include <chrono>

void ReaderGate::hold()
{
    const std::lock_guard lock(m_mutex);
    m_holding = true;
}

void ReaderGate::release()
{
    {
        const std::lock_guard lock(m_mutex);
        m_holding = false;
    }
    m_released.notify_all();
}

void ReaderGate::starting(const QString &company)
{
    std::unique_lock lock(m_mutex);
    m_started.append(company);
    if (m_holding && !m_held) {
        m_held = true;
        m_released.wait_for(lock, std::chrono::seconds(20), [this] { return !m_holding; });
        m_holding = false;
        m_held = false;
    }
}

QStringList ReaderGate::started() const
{
    const std::lock_guard lock(m_mutex);
    return m_started;
}
