/*
 * Stores login sessions as rows that hold only hashes of their tokens. Each lookup hashes the
 * presented token and also requires an expiry later than the clock's current time.
 */
#include "session_store.h"

#include "clock.h"
#include "database.h"
#include "secrets.h"

namespace {

// 30 days in milliseconds: 30 × 86,400,000 = 2,592,000,000.
constexpr qint64 kRefreshTokenLifetimeMs = 30LL * 24 * 60 * 60 * 1000;

} // namespace

SessionStore::SessionStore(const Database &database, const Clock &clock, qint64 accessTokenLifetimeSeconds)
    : m_database(database)
    , m_clock(clock)
    , m_accessTokenLifetimeSeconds(accessTokenLifetimeSeconds)
{
}

SessionStore::Tokens SessionStore::issue(const QString &userId) const
{
    const Tokens tokens{Secrets::randomToken(), Secrets::randomToken(), m_accessTokenLifetimeSeconds};
    const qint64 now = nowMs();
    // Each issue first deletes every session whose refresh token has lapsed, so stale rows go
    // without a separate cleanup.
    m_database.run(QStringLiteral("DELETE FROM sessions WHERE refresh_expires_at <= ?"), {now});
    // A lifetime of 3600 seconds gives an access expiry of now + 3,600,000 ms.
    m_database.run(QStringLiteral("INSERT INTO sessions (user_id, access_hash, access_expires_at, refresh_hash, "
                                  "refresh_expires_at) VALUES (?, ?, ?, ?, ?)"),
                   {userId, Secrets::hash(tokens.accessToken), now + m_accessTokenLifetimeSeconds * 1000,
                    Secrets::hash(tokens.refreshToken), now + kRefreshTokenLifetimeMs});
    return tokens;
}

std::optional<SessionStore::Session> SessionStore::findByAccessToken(const QString &accessToken) const
{
    // The comparison is strict, so a token stops working at the very millisecond its expiry is
    // reached.
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT id, user_id FROM sessions WHERE access_hash = ? AND access_expires_at > ?"),
        {Secrets::hash(accessToken), nowMs()});
    if (!query.next())
        return std::nullopt;
    return Session{query.value(0).toLongLong(), query.value(1).toString()};
}

std::optional<QString> SessionStore::consumeRefreshToken(const QString &refreshToken) const
{
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT id, user_id FROM sessions WHERE refresh_hash = ? AND refresh_expires_at > ?"),
        {Secrets::hash(refreshToken), nowMs()});
    if (!query.next())
        return std::nullopt;
    // Deleting the row ends the session's access token as well, and the refresh token cannot be
    // used a second time; the caller gets the user id to issue a new pair.
    revoke(query.value(0).toLongLong());
    return query.value(1).toString();
}

void SessionStore::revoke(qint64 sessionId) const
{
    m_database.run(QStringLiteral("DELETE FROM sessions WHERE id = ?"), {sessionId});
}

qint64 SessionStore::nowMs() const
{
    return m_clock.now().toMSecsSinceEpoch();
}
