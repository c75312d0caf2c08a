#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>

// The users whose stream gave its slot to another and who may still come back for one: the next
// free slot is theirs before a newcomer's. A claim lasts kLifetimeMs from when it was last made
// or renewed, longer than the app waits between two tries (30 s, give or take a fifth).
class GaveWayClaims
{
public:
    static constexpr qint64 kLifetimeMs = 60'000;

    // Makes or renews the user's claim.
    void grant(const QString &userId, const QDateTime &now);
    void withdraw(const QString &userId);
    bool holds(const QString &userId, const QDateTime &now) const;
    // Claims of users other than this one.
    int heldByOthers(const QString &userId, const QDateTime &now) const;
    // Forgets the claims that have lapsed.
    void expire(const QDateTime &now);

private:
    QHash<QString, QDateTime> m_renewed; // by user
};
