/*
 * Keeps what each holder holds and the total, and derives fair shares from how many hold
 * something.
 */
#include "holders/holder_ledger.h"

#include <algorithm>

HolderLedger::HolderLedger(qint64 whole, std::optional<qint64> mostForOne)
    : m_whole(whole)
    , m_mostForOne(mostForOne.value_or(whole))
{
}

qint64 HolderLedger::shareOf(const QString &holder) const
{
    // Example: whole 90, two holders holding and a third asking: 90 / 3 = 30, capped by the most
    // for one.
    const qsizetype holders = m_held.size() + (m_held.contains(holder) ? 0 : 1);
    return std::min(m_mostForOne, m_whole / holders);
}

bool HolderLedger::fits(const QString &holder, qint64 amount) const
{
    if (amount <= 0)
        return true;
    const qint64 mine = held(holder);
    return mine == 0 || (m_heldByAll + amount <= m_whole && mine + amount <= shareOf(holder));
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
    const auto mine = m_held.find(holder);
    if (amount <= 0 || mine == m_held.end())
        return;
    // Giving back more than is held gives all of it; the holder is then erased, so later shares
    // are larger.
    const qint64 given = std::min(amount, *mine);
    *mine -= given;
    m_heldByAll -= given;
    if (*mine == 0)
        m_held.erase(mine);
}

std::optional<QString> HolderLedger::furthestOverShare(const QHash<QString, qint64> &givable) const
{
    std::optional<QString> furthest;
    qint64 furthestBeyond = 0;
    for (auto it = givable.cbegin(); it != givable.cend(); ++it) {
        // Example: holding 50 with a share of 30, givable 40 is 10 over; givable 10 is not over.
        const qint64 beyond = std::min(it.value(), held(it.key())) - shareOf(it.key());
        if (beyond > furthestBeyond) {
            furthest = it.key();
            furthestBeyond = beyond;
        }
    }
    return furthest;
}
