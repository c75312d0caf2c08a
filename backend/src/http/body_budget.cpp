/*
 * Keeps two holder ledgers, body bytes and large JSON turns, and takes or gives back both together
 * for one holder.
 */
#include "http/body_budget.h"

BodyBudget::BodyBudget(const ConnectionLimits &limits)
    : m_bytes(limits.maxBodyBytesInFlight, limits.maxBodyBytesInFlightPerHolder)
    , m_largeJsonBodies(limits.maxLargeJsonBodies, limits.maxLargeJsonBodiesPerHolder)
{
}

bool BodyBudget::reserve(const QString &holder, Hold hold)
{
    const int largeJson = hold.largeJson ? 1 : 0;
    // Both ledgers are checked before either is taken, so a refusal leaves neither changed.
    if (!m_bytes.fits(holder, hold.bytes) || !m_largeJsonBodies.fits(holder, largeJson))
        return false;
    m_bytes.take(holder, hold.bytes);
    m_largeJsonBodies.take(holder, largeJson);
    return true;
}

void BodyBudget::release(const QString &holder, Hold hold)
{
    m_bytes.give(holder, hold.bytes);
    m_largeJsonBodies.give(holder, hold.largeJson ? 1 : 0);
}
