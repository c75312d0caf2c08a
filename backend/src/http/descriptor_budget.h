#pragma once

#include <QtGlobal>

#include <optional>

// The process's open-file limit shared out among what holds descriptors for a while: client
// connections (a stream's included), the streams' recognition threads and the page fetches.
// Whatever the clients do, the backend never runs out of descriptors: accepting stops for good
// when it does, and a thread that cannot make its event loop aborts the process.
class DescriptorBudget
{
public:
    // The database, the standard streams, the document readers' pipes and the like.
    static constexpr qint64 kReserved = 64;
    // A stream beyond its connection: its thread's event-loop wake-up and the recogniser's files.
    static constexpr qint64 kPerStream = 3;

    struct Shares
    {
        int connections = 0;
        int streams = 0;
        int fetches = 0;
    };

    // limit: the descriptors the process may have open; none when it has no limit.
    explicit DescriptorBudget(std::optional<qint64> limit = openFileLimit());

    // The wanted numbers when they fit; else fetches and streams keep at most an eighth and a
    // quarter of what is available each, and connections have the rest (at least one each).
    Shares share(int connections, int streams, int fetches) const;

    // RLIMIT_NOFILE's soft limit; none when it is unlimited.
    static std::optional<qint64> openFileLimit();

private:
    std::optional<qint64> m_available;
};
