/*
 * Stores sessions by the hashes of their tokens and checks expiry against the injected clock.
 * issue and refresh both create rows through insert, which also sweeps rows whose refresh token
 * has expired. refresh runs its lookup, the marking of the old row and the insert in one
 * transaction. findByAccessToken accepts only unreplaced rows, so a rotated session's access token
 * stops working at once.
 */
#include "accounts/session_store.h"

#include "accounts/secrets.h"
#include "clock.h"
#include "storage/database.h"
#include "wire/wire_format.h"

namespace {

// 30 days in milliseconds: 30 × 24 × 60 × 60 × 1000 = 2592000000, beyond the 32-bit range, hence
// the long long literal.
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
    // A fresh id from WireFormat names the new family.
    return insert(userId, WireFormat::newId());
}

std::optional<SessionStore::Session> SessionStore::findByAccessToken(const QString &accessToken) const
{
    QSqlQuery query = m_database.run(QStringLiteral("SELECT id, user_id, family_id FROM sessions "
                                                    "WHERE access_hash = ? AND access_expires_at > ? AND replaced = 0"),
                                     {Secrets::hash(accessToken), nowMs()});
    if (!query.next())
        return std::nullopt;
    return Session{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString()};
}

std::optional<SessionStore::Refresh> SessionStore::refresh(const QString &refreshToken) const
{
    Database::Transaction transaction(m_database);
    // Unlike findByAccessToken, this also selects replaced rows, so the reuse of an old refresh
    // token can be seen.
    QSqlQuery query = m_database.run(QStringLiteral("SELECT id, user_id, family_id, replaced FROM sessions "
                                                    "WHERE refresh_hash = ? AND refresh_expires_at > ?"),
                                     {Secrets::hash(refreshToken), nowMs()});
    if (!query.next())
        return std::nullopt;
    const Session session{query.value(0).toLongLong(), query.value(1).toString(), query.value(2).toString()};
    const bool replaced = query.value(3).toBool();
    // Releases the result set before the same database runs the statements below.
    query.finish();
    if (replaced) {
        // Reuse revokes the family and still commits, so the deletion holds although the caller
        // gets none.
        revokeFamily(session.familyId);
        transaction.commit();
        return std::nullopt;
    }
    // The old row stays, marked replaced, so that presenting its refresh token again takes the
    // branch above.
    m_database.run(QStringLiteral("UPDATE sessions SET replaced = 1 WHERE id = ?"), {session.id});
    const Tokens tokens = insert(session.userId, session.familyId);
    transaction.commit();
    return Refresh{session.userId, tokens};
}

void SessionStore::revokeFamily(const QString &familyId) const
{
    m_database.run(QStringLiteral("DELETE FROM sessions WHERE family_id = ?"), {familyId});
}

SessionStore::Tokens SessionStore::insert(const QString &userId, const QString &familyId) const
{
    const Tokens tokens{Secrets::randomToken(), Secrets::randomToken(), m_accessTokenLifetimeSeconds};
    const qint64 now = nowMs();
    // Each insert sweeps every session, of any user, whose refresh token has expired.
    m_database.run(QStringLiteral("DELETE FROM sessions WHERE refresh_expires_at <= ?"), {now});
    m_database.run(QStringLiteral("INSERT INTO sessions (user_id, family_id, access_hash, access_expires_at, "
                                  "refresh_hash, refresh_expires_at) VALUES (?, ?, ?, ?, ?, ?)"),
                   {userId, familyId, Secrets::hash(tokens.accessToken), now + m_accessTokenLifetimeSeconds * 1000,
                    Secrets::hash(tokens.refreshToken), now + kRefreshTokenLifetimeMs});
    return tokens;
}

qint64 SessionStore::nowMs() const
{
    return m_clock.now().toMSecsSinceEpoch();
}
