/*
 * Implements Timer with a QTimer for the app and with a hand-fired fake for tests, each handed out
 * by its TimerSource.
 */
#include "platform/clock/timer.h"

#include <QTimer>

namespace {

class QtTimer final : public Timer
{
public:
    QtTimer()
    {
        // Relays QTimer's timeout as the interface's own signal.
        connect(&m_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(std::chrono::milliseconds interval) override { m_timer.start(interval); }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
};

} // namespace

std::unique_ptr<Timer> QtTimerSource::makeTimer()
{
    return std::make_unique<QtTimer>();
}

void FakeTimer::start(std::chrono::milliseconds interval)
{
    m_interval = interval;
    m_active = true;
    // Restarts count too, so a test sees every start, not only whether the timer runs.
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
    // The caller owns the timer; the QPointer entry turns null once it is destroyed.
    m_timers.append(timer.get());
    return timer;
}
