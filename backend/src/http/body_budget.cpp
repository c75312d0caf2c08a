#include "http/body_budget.h"

BodyBudget::BodyBudget(const ConnectionLimits &limits)
    : m_limits(limits)
{
}

bool BodyBudget::fits(const Held &held, Hold hold, qint64 maxBytes, int maxLargeJsonBodies)
{
    return held.bytes + hold.bytes <= maxBytes && (!hold.largeJson || held.largeJsonBodies < maxLargeJsonBodies);
}

bool BodyBudget::reserve(const QString &holder, Hold hold)
{
    if (hold.bytes == 0 && !hold.largeJson)
        return true;
    const Held mine = m_byHolder.value(holder);
    if (!fits(m_all, hold, m_limits.maxBodyBytesInFlight, m_limits.maxLargeJsonBodies)
        || !fits(mine, hold, m_limits.maxBodyBytesInFlightPerHolder, m_limits.maxLargeJsonBodiesPerHolder))
        return false;
    for (Held *held : {&m_all, &m_byHolder[holder]}) {
        held->bytes += hold.bytes;
        held->largeJsonBodies += hold.largeJson ? 1 : 0;
    }
    return true;
}

void BodyBudget::release(const QString &holder, Hold hold)
{
    if (hold.bytes == 0 && !hold.largeJson)
        return;
    const auto mine = m_byHolder.find(holder);
    Q_ASSERT(mine != m_byHolder.end());
    for (Held *held : {&m_all, &*mine}) {
        held->bytes -= hold.bytes;
        held->largeJsonBodies -= hold.largeJson ? 1 : 0;
    }
    if (mine->bytes == 0 && mine->largeJsonBodies == 0)
        m_byHolder.erase(mine);
}
