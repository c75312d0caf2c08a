/*
 * Issues random keys, storing only their hashes with the user and an expiry, and looks a presented
 * key up by its hash. Each issue also purges keys more than a day past expiry; until then check
 * reports them as Expired rather than Unknown.
 */
#include "speech/transcription_key_store.h"

#include "accounts/secrets.h"
#include "clock.h"
#include "storage/database.h"

namespace {

// Expired keys are kept this long, so that their use is refused as expired rather than unknown.
constexpr qint64 kExpiredKeyRetentionMs = 24LL * 60 * 60 * 1000;

} // namespace

TranscriptionKeyStore::TranscriptionKeyStore(const Database &database, const Clock &clock, qint64 lifetimeSeconds)
    : m_database(database)
    , m_clock(clock)
    , m_lifetimeMs(lifetimeSeconds * 1000)
{
}

QString TranscriptionKeyStore::issue(const QString &userId) const
{
    const QString key = Secrets::randomToken();
    const qint64 now = nowMs();
    m_database.run(QStringLiteral("DELETE FROM transcription_keys WHERE expires_at <= ?"),
                   {now - kExpiredKeyRetentionMs});
    m_database.run(QStringLiteral("INSERT INTO transcription_keys (key_hash, user_id, expires_at) VALUES (?, ?, ?)"),
                   {Secrets::hash(key), userId, now + m_lifetimeMs});
    return key;
}

TranscriptionKeyStore::Check TranscriptionKeyStore::check(const QString &key) const
{
    if (key.isEmpty())
        return {};
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT k.user_id, k.expires_at, u.company_id FROM transcription_keys k"
                       " LEFT JOIN users u ON u.id = k.user_id WHERE k.key_hash = ?"),
        {Secrets::hash(key)});
    if (!query.next())
        return {};
    // A key at exactly its expiry time is already expired, the same boundary the purge uses.
    if (query.value(1).toLongLong() <= nowMs())
        return {Status::Expired, {}};
    // When the user has no company, or the left join finds no user row, the company id comes back
    // empty.
    return {Status::Valid, query.value(0).toString(), query.value(2).toString()};
}

qint64 TranscriptionKeyStore::nowMs() const
{
    return m_clock.now().toMSecsSinceEpoch();
}
