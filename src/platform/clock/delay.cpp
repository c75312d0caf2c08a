#include "platform/clock/delay.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>

QCoro::Task<void> TimerDelay::wait(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

QCoro::Task<void> FakeDelay::wait(std::chrono::milliseconds duration)
{
    m_requested.append(duration);
    co_await qCoro(this, &FakeDelay::elapsed);
}
