#pragma once

#include "platform/clock/delay.h"

#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>

// Waits until the test calls elapse(); records what was asked for. Waits may be asked for on
// other threads (a stream's service waits on its own): a wait goes on on its own thread, as a real
// delay's does, once an elapse() ends it.
class FakeDelay final : public QObject, public Delay
{
    Q_OBJECT

public:
    QCoro::Task<void> wait(std::chrono::milliseconds duration) override;

    // Ends every wait under way.
    void elapse() { Q_EMIT elapsed(); }
    QList<std::chrono::milliseconds> requested() const;
    // How many waits are under way: a test that ends a wait another thread asks for waits for it
    // to be asked first.
    int waiting() const { return m_waiting.load(); }

Q_SIGNALS:
    void elapsed();

private:
    mutable QMutex m_lock;
    QList<std::chrono::milliseconds> m_requested;
    std::atomic<int> m_waiting{0};
};
