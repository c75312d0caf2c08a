#include "support/fake_delay.h"

#include <QMutexLocker>

#include <coroutine>
#include <memory>

namespace {

// Ends at the next elapse() from the moment the wait is counted: it is connected first. The wait
// goes on on the thread that waits, through that thread's event queue, as a real delay's does
// (its timer belongs to the thread that started it), whichever thread calls elapse().
class Elapsed
{
public:
    Elapsed(FakeDelay &delay, std::function<void()> counted)
        : m_delay(delay)
        , m_counted(std::move(counted))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        // Of the waiting thread: what it is told runs there.
        auto *waiter = new QObject;
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(
            &m_delay, &FakeDelay::elapsed, waiter,
            [connection, waiter, awaiting] {
                if (!QObject::disconnect(*connection))
                    return;
                waiter->deleteLater();
                awaiting.resume();
            },
            Qt::QueuedConnection);
        m_counted();
    }
    void await_resume() const noexcept { }

private:
    FakeDelay &m_delay;
    std::function<void()> m_counted;
};

} // namespace

QCoro::Task<void> FakeDelay::wait(std::chrono::milliseconds duration)
{
    co_await Elapsed(*this, [this, duration] {
        QMutexLocker locker(&m_lock);
        m_requested.append(duration);
        ++m_waiting;
    });
    --m_waiting;
}

QList<std::chrono::milliseconds> FakeDelay::requested() const
{
    QMutexLocker locker(&m_lock);
    return m_requested;
}
