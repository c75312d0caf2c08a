#pragma once

#include "platform/clock/clock.h"

#include <mutex>

// A clock the test moves while other threads (a chain's network thread, the capture's
// processing thread) read it.
class SharedFakeClock final : public Clock
{
public:
    explicit SharedFakeClock(QDateTime start = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC))
        : m_now(std::move(start))
    {
    }
    QDateTime now() const override
    {
        std::lock_guard lock(m_mutex);
        return m_now;
    }
    void advance(qint64 milliseconds)
    {
        std::lock_guard lock(m_mutex);
        m_now = m_now.addMSecs(milliseconds);
    }

private:
    mutable std::mutex m_mutex;
    QDateTime m_now;
};
