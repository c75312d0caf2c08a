/*
 * Keeps one token bucket per client key: take refills the client's bucket for the time since its
 * last take, capped at burst, then spends one turn. clientAt builds the key, folding every
 * loopback address into one name and every IPv6 address into its /64 network.
 */
#include "http/rate_limiter.h"

#include "clock.h"

#include <algorithm>

namespace {

// Once this many clients are known, every take first drops the buckets that have refilled
// completely, so the map keeps growing only while that many clients are still short of turns.
constexpr qsizetype kClientsBeforeCleaning = 1024;

} // namespace

RateLimiter::RateLimiter(const Clock &clock, double perSecond, int burst)
    : m_clock(clock)
    , m_perMs(perSecond / 1000)
    , m_burst(burst)
{
}

QString RateLimiter::clientAt(const QHostAddress &address)
{
    if (address.isLoopback())
        return QStringLiteral("loopback");
    bool isIPv4 = false;
    const quint32 ipv4 = address.toIPv4Address(&isIPv4);
    if (isIPv4)
        return QHostAddress(ipv4).toString();
    Q_IPV6ADDR network = address.toIPv6Address();
    // Zeroes the last 8 bytes, which are the interface part, so every address in one /64 gives the
    // same key.
    std::fill(network.c + 8, network.c + 16, quint8(0));
    return QHostAddress(network).toString() + QStringLiteral("/64");
}

double RateLimiter::turnsAt(const Bucket &bucket, qint64 nowMs) const
{
    // Adds the turns earned since atMs, capped at burst. With 2 per second and a burst of 5, a
    // bucket left at 1 turn 1500 ms ago now holds 1 + 3 = 4.
    return std::min<double>(m_burst, bucket.turns + double(nowMs - bucket.atMs) * m_perMs);
}

bool RateLimiter::take(const QString &client)
{
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    if (m_buckets.size() >= kClientsBeforeCleaning)
        forgetRested(now);
    const auto found = m_buckets.constFind(client);
    // An unknown client starts full, and a known one is refilled up to now. A refused take below
    // stores nothing, so the next try still counts its refill from the old atMs.
    Bucket bucket{double(m_burst), now};
    if (found != m_buckets.constEnd())
        bucket = {turnsAt(*found, now), now};
    if (bucket.turns < 1)
        return false;
    bucket.turns -= 1;
    m_buckets.insert(client, bucket);
    return true;
}

void RateLimiter::forgetRested(qint64 nowMs)
{
    m_buckets.removeIf([this, nowMs](const auto &entry) { return turnsAt(entry.value(), nowMs) >= m_burst; });
}
