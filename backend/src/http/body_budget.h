#pragma once

#include "http/connection_limits.h"

#include <QHash>
#include <QString>

// The bodies the backend holds, all connections together, and each holder's share of them (a
// company, a user without one, or a client's address without a sign-in): their bytes (of bodies
// being received and of PDF uploads received that wait for their check), and the turns of large
// JSON bodies being received. One holder never takes what the others need: beyond its share it
// is refused while another's body is still taken.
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
    struct Held
    {
        qint64 bytes = 0;
        int largeJsonBodies = 0;
    };
    static bool fits(const Held &held, Hold hold, qint64 maxBytes, int maxLargeJsonBodies);

    ConnectionLimits m_limits;
    Held m_all;
    QHash<QString, Held> m_byHolder;
};
