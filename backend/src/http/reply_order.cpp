/*
 * Keeps replies filled out of turn in a map keyed by ticket and writes them once every earlier
 * ticket has been written.
 */
#include "http/reply_order.h"

void ReplyOrder::fill(Ticket ticket, Write write)
{
    if (ticket < m_nextToWrite || ticket >= m_nextTicket || m_waiting.contains(ticket))
        return; // not a ticket of this connection's waiting replies
    m_waiting.emplace(ticket, std::move(write));
    // With tickets 0 to 2 reserved, filling 2 and then 1 writes nothing; filling 0 then writes 0,
    // 1 and 2.
    for (auto next = m_waiting.begin(); next != m_waiting.end() && next->first == m_nextToWrite;
         next = m_waiting.begin()) {
        const Write writeNext = std::move(next->second);
        m_waiting.erase(next);
        ++m_nextToWrite;
        writeNext();
    }
}
