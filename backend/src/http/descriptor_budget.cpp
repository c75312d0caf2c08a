/*
 * Turns the process's soft open-file limit into counts of connections, streams and fetches that
 * fit within it.
 */
#include "http/descriptor_budget.h"

#include <algorithm>

#include <sys/resource.h>

DescriptorBudget::DescriptorBudget(std::optional<qint64> limit)
{
    if (limit)
        m_available = *limit > kReserved * 2 ? *limit - kReserved : *limit / 2;
}

DescriptorBudget::Shares DescriptorBudget::share(int connections, int streams, int fetches) const
{
    if (!m_available || connections + kPerStream * streams + fetches <= *m_available)
        return {connections, streams, fetches};
    const qint64 available = *m_available;
    Shares shares;
    // With 960 available: up to 120 fetches, up to 80 streams, and the remaining 600 for
    // connections.
    shares.fetches = int(std::clamp<qint64>(available / 8, 1, fetches));
    shares.streams = int(std::clamp<qint64>(available / 4 / kPerStream, 1, streams));
    shares.connections =
        int(std::clamp<qint64>(available - kPerStream * shares.streams - shares.fetches, 1, connections));
    return shares;
}

std::optional<qint64> DescriptorBudget::openFileLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    return qint64(limit.rlim_cur);
}
