/*
 * Each wait reads nextWait() before counting the retry, so the first waits firstWait and the
 * second twice that.
 */
#include "core/back_off.h"

#include "platform/clock/delay.h"

BackOff::BackOff(Delay &delay, int retries, std::chrono::milliseconds firstWait)
    : m_delay(delay)
    , m_retries(retries)
    , m_firstWait(firstWait)
{
}

QCoro::Task<void> BackOff::wait()
{
    Q_ASSERT(canRetry());
    const std::chrono::milliseconds duration = nextWait();
    ++m_retried;
    co_await m_delay.wait(duration);
}
