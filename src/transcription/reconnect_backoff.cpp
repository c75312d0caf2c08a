/*
 * Hands out doubling waits capped at the ceiling, each scaled by a random jitter factor; reset
 * returns to the first wait.
 */
#include "transcription/reconnect_backoff.h"

#include <QRandomGenerator>

#include <algorithm>

ReconnectBackoff::ReconnectBackoff(Schedule schedule, std::function<double()> unitRandom)
    : m_schedule(schedule)
    , m_unitRandom(unitRandom ? std::move(unitRandom) : [] { return QRandomGenerator::global()->generateDouble(); })
    , m_next(std::min(schedule.first, schedule.ceiling))
{
}

std::chrono::milliseconds ReconnectBackoff::next()
{
    const std::chrono::milliseconds wait = m_next;
    m_next = std::min(m_next * 2, m_schedule.ceiling);
    if (m_schedule.jitter <= 0.0)
        return wait;
    // With jitter 0.2 and a draw of 0.75 the factor is 1.1, so 2000 ms becomes 2200 ms.
    const double factor = 1.0 + m_schedule.jitter * (2.0 * m_unitRandom() - 1.0);
    return std::chrono::milliseconds(qint64(double(wait.count()) * factor));
}

void ReconnectBackoff::reset()
{
    m_next = std::min(m_schedule.first, m_schedule.ceiling);
}
