/*
 * Claims are timestamps kept by user.
 */
#include "speech/gave_way_claims.h"

void GaveWayClaims::grant(const QString &userId, const QDateTime &now)
{
    m_renewed.insert(userId, now);
}

void GaveWayClaims::withdraw(const QString &userId)
{
    m_renewed.remove(userId);
}

bool GaveWayClaims::holds(const QString &userId, const QDateTime &now) const
{
    const auto claim = m_renewed.constFind(userId);
    // A claim exactly kLifetimeMs old no longer holds, which matches expire's >=; a timestamp
    // later than now gives a negative age and counts as held.
    return claim != m_renewed.cend() && claim->msecsTo(now) < kLifetimeMs;
}

int GaveWayClaims::heldByOthers(const QString &userId, const QDateTime &now) const
{
    int others = 0;
    for (auto claim = m_renewed.cbegin(); claim != m_renewed.cend(); ++claim) {
        // Lapsed claims that expire has not yet removed are skipped here, so the count does not
        // depend on when expire last ran.
        if (claim.key() != userId && claim->msecsTo(now) < kLifetimeMs)
            ++others;
    }
    return others;
}

void GaveWayClaims::expire(const QDateTime &now)
{
    m_renewed.removeIf([&now](const auto &claim) { return claim.value().msecsTo(now) >= kLifetimeMs; });
}
