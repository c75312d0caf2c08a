#pragma once

#include <QString>

#include <optional>

class Clock;
class Database;

// Issued access and refresh tokens. Each pair is one session row that holds only the tokens'
// hashes; a refresh replaces the row (the old refresh token stops working), a logout deletes
// it, and deleting a user deletes all of theirs.
class SessionStore
{
public:
    struct Tokens
    {
        QString accessToken;
        QString refreshToken;
        qint64 expiresIn = 0; // seconds
    };
    struct Session
    {
        qint64 id = 0;
        QString userId;
    };

    SessionStore(const Database &database, const Clock &clock, qint64 accessTokenLifetimeSeconds);

    Tokens issue(const QString &userId) const;
    // The session of an access token that is known and not expired.
    std::optional<Session> findByAccessToken(const QString &accessToken) const;
    // Ends the session of a known, unexpired refresh token and returns its user.
    std::optional<QString> consumeRefreshToken(const QString &refreshToken) const;
    void revoke(qint64 sessionId) const;

private:
    qint64 nowMs() const;

    const Database &m_database;
    const Clock &m_clock;
    qint64 m_accessTokenLifetimeSeconds;
};
