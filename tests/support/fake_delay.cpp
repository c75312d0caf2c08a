#include "support/fake_delay.h"

#include <QCoro/QCoroSignal>

QCoro::Task<void> FakeDelay::wait(std::chrono::milliseconds duration)
{
    m_requested.append(duration);
    co_await qCoro(this, &FakeDelay::elapsed);
}
