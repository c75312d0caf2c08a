#pragma once

#include <QString>

#include <optional>

class Clock;
class Database;

// Issued access and refresh tokens, kept only as hashes. Each pair is one session row; the
// sessions that descend from one sign-in by refreshes form a family. A refresh replaces the
// session by a new one of its family; the replaced row stays (its tokens no longer work) so
// that its refresh token, presented again, is seen as stolen and revokes the whole family.
// A logout revokes the family too; deleting a user deletes all of theirs.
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
        QString familyId;
    };
    struct Refresh
    {
        QString userId;
        Tokens tokens;
    };

    SessionStore(const Database &database, const Clock &clock, qint64 accessTokenLifetimeSeconds);

    // A new session, the first of a new family.
    Tokens issue(const QString &userId) const;
    // The current session of an access token that is known and not expired.
    std::optional<Session> findByAccessToken(const QString &accessToken) const;
    // Replaces the session of a current, unexpired refresh token by a new one of its family,
    // in one transaction. None for an unknown or expired token, and for a replaced one, whose
    // family is then revoked.
    std::optional<Refresh> refresh(const QString &refreshToken) const;
    void revokeFamily(const QString &familyId) const;

private:
    Tokens insert(const QString &userId, const QString &familyId) const;
    qint64 nowMs() const;

    const Database &m_database;
    const Clock &m_clock;
    qint64 m_accessTokenLifetimeSeconds;
};
