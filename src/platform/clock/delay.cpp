#include "platform/clock/delay.h"

#include <QCoro/QCoroTimer>

QCoro::Task<void> TimerDelay::wait(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}
