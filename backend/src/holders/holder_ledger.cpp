#include "holders/holder_ledger.h"

#include <QtGlobal>

#include <algorithm>

HolderLedger::HolderLedger(qint64 whole, std::optional<qint64> mostForOne)
    : m_whole(whole)
    , m_mostForOne(mostForOne.value_or(whole))
{
}

qint64 HolderLedger::shareOf(const QString &holder) const
{
    const qsizetype holders = m_held.size() + (m_held.contains(holder) ? 0 : 1);
    return std::min(m_mostForOne, m_whole / holders);
}

bool HolderLedger::fits(const QString &holder, qint64 amount) const
{
    if (amount <= 0)
        return true;
    if (m_heldByAll + amount > m_whole)
        return false;
    const qint64 mine = held(holder);
    return mine == 0 || mine + amount <= shareOf(holder);
}

void HolderLedger::take(const QString &holder, qint64 amount)
{
    if (amount <= 0)
        return;
    m_held[holder] += amount;
    m_heldByAll += amount;
}

void HolderLedger::give(const QString &holder, qint64 amount)
{
    if (amount <= 0)
        return;
    const auto mine = m_held.find(holder);
    Q_ASSERT(mine != m_held.end() && *mine >= amount);
    *mine -= amount;
    m_heldByAll -= amount;
    if (*mine == 0)
        m_held.erase(mine);
}

std::optional<QString> HolderLedger::furthestOverShare() const
{
    std::optional<QString> furthest;
    qint64 furthestBeyond = 0;
    for (auto it = m_held.cbegin(); it != m_held.cend(); ++it) {
        const qint64 beyond = it.value() - shareOf(it.key());
        if (beyond > furthestBeyond) {
            furthest = it.key();
            furthestBeyond = beyond;
        }
    }
    return furthest;
}
