#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>

class Clock;

// How often each client may do something: a client has up to `burst` turns, and one more every
// 1/perSecond seconds. Clients are told apart by a key (see clientAt).
class RateLimiter
{
public:
    RateLimiter(const Clock &clock, double perSecond, int burst);

    // The key of the client at an address: every address of this machine is one client (any
    // local process may use any 127.x.y.z), as is every address of one IPv6 network (/64).
    static QString clientAt(const QHostAddress &address);

    // Takes a turn of the client; false when it has none left.
    bool take(const QString &client);

private:
    struct Bucket
    {
        double turns = 0;
        qint64 atMs = 0;
    };

    // The clients that have all their turns again are as good as new: forgotten.
    void forgetRested(qint64 nowMs);
    double turnsAt(const Bucket &bucket, qint64 nowMs) const;

    const Clock &m_clock;
    double m_perMs;
    int m_burst;
    QHash<QString, Bucket> m_buckets;
};
