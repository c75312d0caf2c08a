#pragma once

#include <QHash>

#include <coroutine>
#include <utility>

// Coroutines that wait for a numbered event and are resumed at once when the test releases it,
// inside the release call (QCoro resumes a coroutine waiting for a signal only on the next turn
// of the event loop). Releasing a number nobody waits for yet keeps the value for its waiter.
//
//     DirectWaits<int> waits;
//     const int value = co_await waits.waitFor(3);   // in a coroutine
//     waits.release(3, 42);                          // in the test: the coroutine goes on now
template<typename Value>
class DirectWaits
{
public:
    class Awaiter
    {
    public:
        Awaiter(DirectWaits &waits, quint64 number)
            : m_waits(waits)
            , m_number(number)
        {
        }
        bool await_ready() const noexcept { return m_waits.m_released.contains(m_number); }
        void await_suspend(std::coroutine_handle<> waiting) { m_waits.m_waiting.insert(m_number, waiting); }
        Value await_resume() { return m_waits.m_released.take(m_number); }

    private:
        DirectWaits &m_waits;
        quint64 m_number;
    };

    Awaiter waitFor(quint64 number) { return Awaiter(*this, number); }
    bool isWaiting(quint64 number) const { return m_waiting.contains(number); }

    void release(quint64 number, Value value)
    {
        m_released.insert(number, std::move(value));
        if (const std::coroutine_handle<> waiting = m_waiting.take(number))
            waiting.resume();
    }

private:
    QHash<quint64, std::coroutine_handle<>> m_waiting;
    QHash<quint64, Value> m_released;
};
