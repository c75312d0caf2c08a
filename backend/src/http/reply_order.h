#pragma once

#include <QtGlobal>

#include <functional>
#include <map>

// The replies of one connection in the order of its requests. A client may send its next
// request before the reply to the last one has come (pipelining), and some replies are made
// later than others (on a reader thread, or held back on purpose): each request takes a ticket
// when it arrives, and a reply filled in before its turn waits until the replies before it
// have been written.
class ReplyOrder
{
public:
    using Ticket = quint64;
    using Write = std::function<void()>;

    Ticket reserve() { return m_nextTicket++; }
    // Writes the reply now when it is the one whose turn it is, followed by any waiting after
    // it; otherwise keeps it until then.
    void fill(Ticket ticket, Write write);
    // Whether a reserved reply has not been written yet.
    bool hasPending() const { return m_nextToWrite != m_nextTicket; }
    // How many replies have been written.
    quint64 writtenCount() const { return m_nextToWrite; }

private:
    Ticket m_nextTicket = 0;
    Ticket m_nextToWrite = 0;
    std::map<Ticket, Write> m_waiting;
};
