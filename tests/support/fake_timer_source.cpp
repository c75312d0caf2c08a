/*
 * Fake timers only record starts; the source tracks each made timer weakly so tests can fire
 * matching ones.
 */
#include "support/fake_timer_source.h"

void FakeTimer::start(std::chrono::milliseconds interval)
{
    m_interval = interval;
    m_active = true;
    ++m_starts;
}

void FakeTimer::fire()
{
    if (m_active)
        Q_EMIT timeout();
}

std::unique_ptr<Timer> FakeTimerSource::makeTimer()
{
    auto timer = std::make_unique<FakeTimer>();
    m_timers.append(timer.get());
    return timer;
}

void FakeTimerSource::fireActive(std::chrono::milliseconds interval) const
{
    // A copy is iterated, since a timeout handler may make timers meanwhile.
    const QList<QPointer<FakeTimer>> timers = m_timers;
    for (const QPointer<FakeTimer> &timer : timers) {
        if (timer && timer->isActive() && timer->interval() == interval)
            timer->fire();
    }
}
