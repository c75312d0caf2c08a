#pragma once

#include "direct_waits.h"
#include "platform/clock/delay.h"

#include <QList>
#include <QSet>

#include <chrono>

// Waits that end one by one when the test says so, in any order (FakeDelay ends all at once).
//
//     ManualDelay delay;
//     ... two waits are asked for ...
//     delay.finish(1);   // the second one ends, the first goes on waiting
class ManualDelay final : public Delay
{
public:
    QCoro::Task<void> wait(std::chrono::milliseconds duration) override
    {
        const int ticket = int(m_requested.size());
        m_requested.append(duration);
        m_pending.insert(ticket);
        co_await m_waits.waitFor(ticket);
    }

    // Every duration asked for, in order; a wait is known by its index here.
    const QList<std::chrono::milliseconds> &requested() const { return m_requested; }
    bool isPending(int index) const { return m_pending.contains(index); }
    int pendingCount() const { return int(m_pending.size()); }

    void finish(int index)
    {
        if (m_pending.remove(index))
            m_waits.release(index, true);
    }
    void finishAll()
    {
        for (int index = 0; index < m_requested.size(); ++index)
            finish(index);
    }

private:
    DirectWaits<bool> m_waits;
    QList<std::chrono::milliseconds> m_requested;
    QSet<int> m_pending;
};
