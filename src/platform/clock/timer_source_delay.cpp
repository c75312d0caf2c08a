/*
 * Implements Delay by starting a fresh timer from the source and suspending until its first
 * timeout.
 */
#include "platform/clock/timer_source_delay.h"

#include "platform/clock/timer.h"

#include <QCoro/QCoroSignal>

TimerSourceDelay::TimerSourceDelay(TimerSource &timers)
    : m_timers(timers)
{
}

QCoro::Task<void> TimerSourceDelay::wait(std::chrono::milliseconds duration)
{
    // Destroyed when the wait ends, so the repeating timer fires no more.
    const std::unique_ptr<Timer> timer = m_timers.makeTimer();
    timer->start(duration);
    co_await qCoro(timer.get(), &Timer::timeout);
}
