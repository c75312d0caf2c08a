#include "transcription/reconnect_backoff.h"

#include <algorithm>

ReconnectBackoff::ReconnectBackoff(Schedule schedule)
    : m_schedule(schedule)
    , m_next(std::min(schedule.first, schedule.ceiling))
{
}

std::chrono::milliseconds ReconnectBackoff::next()
{
    const std::chrono::milliseconds wait = m_next;
    m_next = std::min(m_next * 2, m_schedule.ceiling);
    return wait;
}

void ReconnectBackoff::reset()
{
    m_next = std::min(m_schedule.first, m_schedule.ceiling);
}
