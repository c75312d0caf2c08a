/*
 * Picks which open stream gives up its slot to a contender when every slot is taken, and names the
 * holder whose share a stream counts in. victimFor counts the holdings per holder and per user,
 * tests each holding against the give-way rules using the contender's own count, and keeps the
 * highest-ranked match. Holders are compared as plain strings, so the holdings and the contender
 * must be named the way holderOf names them.
 */
#include "speech/stream_slots.h"

#include "accounts/authenticator.h"
#include "http/guarded_tcp_server.h"

#include <QHash>

#include <tuple>

StreamSlots::StreamSlots(int maxStreams, qint64 idleTimeoutMs)
    : m_maxStreams(maxStreams)
    , m_idleTimeoutMs(idleTimeoutMs)
{
}

QString StreamSlots::holderOf(const QString &companyId, const QHostAddress &address)
{
    // With a company, the holder is whatever Authenticator::turnsOfCompany gives for it; with
    // none, GuardedTcpServer::holderAt gives it for the address.
    return companyId.isEmpty() ? GuardedTcpServer::holderAt(address) : Authenticator::turnsOfCompany(companyId);
}

std::optional<StreamSlots::Victim> StreamSlots::victimFor(const Contender &contender, const QList<Holding> &holdings,
                                                          const QDateTime &now) const
{
    QHash<QString, int> byHolder;
    QHash<QString, int> byUser;
    for (const Holding &holding : holdings) {
        ++byHolder[holding.holder];
        ++byUser[holding.userId];
    }
    const int held = byHolder.value(contender.holder);
    // The contender's holder counts even when it holds nothing yet. With 4 slots held by A, A, A,
    // B and a contender of C, held is 0 and holders is 3, so A (3 × 3 = 9 > 4) is over its share
    // and B (1 × 3 = 3) is not.
    const qint64 holders = byHolder.size() + (byHolder.contains(contender.holder) ? 0 : 1);

    std::optional<Victim> victim;
    std::tuple<bool, bool, int, int, qint64> victimRank;
    for (qsizetype index = 0; index < holdings.size(); ++index) {
        const Holding &holding = holdings.at(index);
        const int holds = byHolder.value(holding.holder);
        // A stream that has not begun gets -1, so it is never silent or paused.
        const qint64 silentMs = holding.silentSince ? holding.silentSince->msecsTo(now) : -1;
        const qint64 heldMs = holding.heldSince ? holding.heldSince->msecsTo(now) : -1;
        const bool twoOver = holds >= held + 2;
        const bool silent = silentMs >= m_idleTimeoutMs;
        // Over its share against a contender holding none, once it has had its turn (against one
        // holding some, the two would only change places).
        const bool hadItsTurn = held == 0 && heldMs >= kTurnMs && holds * holders > m_maxStreams;
        const bool paused = silentMs >= kPauseMs;
        if (!twoOver && !silent && !(hadItsTurn && (paused || contender.holdsSound)))
            continue;
        // Tuples compare left to right and only a strictly higher rank replaces, so on a full tie
        // the earliest holding stays the victim.
        const auto rank = std::tuple(twoOver, silent, holds, byUser.value(holding.userId), silentMs);
        if (victim && rank <= victimRank)
            continue;
        victimRank = rank;
        victim = Victim{index,
                        silent                                           ? Reason::Silence
                            : !twoOver && paused && contender.holdsSound ? Reason::Pause
                                                                         : Reason::Share};
    }
    return victim;
}
