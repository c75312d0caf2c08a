#pragma once

#include <QString>

class Clock;
class Database;

// Temporary keys of the speech-to-text service. A key belongs to the user it was issued to,
// lives for a fixed time and is kept only as its hash; deleting the user deletes their keys.
class TranscriptionKeyStore
{
public:
    enum class Status { Valid, Unknown, Expired };
    struct Check
    {
        Status status = Status::Unknown;
        QString userId;    // of a valid key
        QString companyId; // the user's company; empty for a user without one
    };

    TranscriptionKeyStore(const Database &database, const Clock &clock, qint64 lifetimeSeconds);

    // A new key for the user.
    QString issue(const QString &userId) const;
    Check check(const QString &key) const;

private:
    qint64 nowMs() const;

    const Database &m_database;
    const Clock &m_clock;
    qint64 m_lifetimeMs;
};
