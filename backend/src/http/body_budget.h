#pragma once

#include "holders/holder_ledger.h"
#include "http/connection_limits.h"

#include <QString>

// The bodies the backend holds, all connections together, and each holder's share of them (a
// company, else the client's address: a user without one, a client without a sign-in): their
// bytes (of bodies being received and of PDF uploads received that wait for their check), and the
// turns of large JSON bodies being received. One holder never takes what the others need: beyond
// its fair share (the whole shared between the holders with a body, at most a holder's own cap),
// or beyond what the others leave of the whole, it is refused while another's body is still
// taken; a holder with none may always start one.
class BodyBudget
{
public:
    // What one body takes.
    struct Hold
    {
        qint64 bytes = 0;
        bool largeJson = false;
    };

    explicit BodyBudget(const ConnectionLimits &limits);

    // Takes the hold for the holder; false, with nothing taken, when it would go beyond what all
    // may take together or beyond the holder's share.
    bool reserve(const QString &holder, Hold hold);
    void release(const QString &holder, Hold hold);

private:
    HolderLedger m_bytes;
    HolderLedger m_largeJsonBodies;
};
