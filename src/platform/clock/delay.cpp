#include "platform/clock/delay.h"

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTimer>
#include <QTimer>

QCoro::Task<void> TimerDelay::wait(std::chrono::milliseconds duration)
{
    // A precise timer: a coarse one may end a short wait 5 % early or late.
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

QCoro::Task<void> FakeDelay::wait(std::chrono::milliseconds duration)
{
    m_requested.append(duration);
    co_await qCoro(this, &FakeDelay::elapsed);
}
