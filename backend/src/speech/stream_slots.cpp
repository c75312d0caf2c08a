#include "speech/stream_slots.h"

#include "accounts/authenticator.h"

#include <QHash>

#include <tuple>

StreamSlots::StreamSlots(int maxStreams, qint64 idleTimeoutMs)
    : m_maxStreams(maxStreams)
    , m_idleTimeoutMs(idleTimeoutMs)
{
}

QString StreamSlots::holderOf(const QString &userId, const QString &companyId)
{
    return companyId.isEmpty() ? Authenticator::turnsOfUser(userId) : Authenticator::turnsOfCompany(companyId);
}

std::optional<StreamSlots::Victim> StreamSlots::victimFor(const Contender &contender, const QList<Holding> &holdings,
                                                           const QDateTime &now) const
{
    QHash<QString, int> byHolder;
    QHash<QString, int> byUser;
    for (const Holding &holding : holdings) {
        ++byHolder[holderOf(holding.userId, holding.companyId)];
        ++byUser[holding.userId];
    }
    const QString contenders = holderOf(contender.userId, contender.companyId);
    const int held = byHolder.value(contenders);
    const qint64 holders = byHolder.size() + (byHolder.contains(contenders) ? 0 : 1);

    std::optional<Victim> victim;
    std::tuple<bool, bool, int, int, qint64> victimRank;
    for (qsizetype index = 0; index < holdings.size(); ++index) {
        const Holding &holding = holdings.at(index);
        const int holds = byHolder.value(holderOf(holding.userId, holding.companyId));
        const qint64 silentMs = holding.silentSince ? holding.silentSince->msecsTo(now) : -1;
        const bool overShare = holds >= held + 2;
        const bool silent = silentMs >= m_idleTimeoutMs;
        const bool paused = contender.holdsSound && silentMs >= kPauseMs && holds > held
            && holds * holders > m_maxStreams;
        if (!overShare && !silent && !paused)
            continue;
        const auto rank = std::tuple(overShare, silent, holds, byUser.value(holding.userId), silentMs);
        if (victim && rank <= victimRank)
            continue;
        victimRank = rank;
        victim = Victim{index, silent ? Reason::Silence : overShare ? Reason::Share : Reason::Pause};
    }
    return victim;
}
