/*
 * Persists a sign-in from begin until its one-time code is redeemed. begin stores a row with a
 * fresh id and state. The sign-in page finds that row with findOpen and closes it with issueCode,
 * which stores only the code's hash. redeem looks the code up by hash, deletes the sign-in, and
 * returns the grant unless the code has expired. Every expiry check reads the injected clock in
 * milliseconds.
 */
#include "accounts/login_store.h"

#include "accounts/secrets.h"
#include "clock.h"
#include "storage/database.h"

namespace {

// The login columns in the order both queries select them.
LoginStore::Login loginFrom(const QSqlQuery &query)
{
    // Reads columns 0 to 5 as id, provider, state, redirect_uri, code_challenge, expires_at;
    // redeem selects these six first, so its own columns start at index 6.
    return {query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
            query.value(3).toString(), query.value(4).toString(), query.value(5).toLongLong()};
}

} // namespace

const QStringList &LoginStore::providers()
{
    static const QStringList kProviders{QStringLiteral("google"), QStringLiteral("microsoft")};
    return kProviders;
}

LoginStore::LoginStore(const Database &database, const Clock &clock)
    : m_database(database)
    , m_clock(clock)
{
}

LoginStore::Login LoginStore::begin(const QString &provider, const QString &redirectUri,
                                    const QString &codeChallenge) const
{
    const qint64 now = nowMs();
    // Deletes rows whose expiry passed at least one lifetime ago, that is, sign-ins begun 20
    // minutes or more earlier; younger expired rows wait for a later begin.
    m_database.run(QStringLiteral("DELETE FROM logins WHERE expires_at <= ?"), {now - kLifetimeMs});
    // The id and the state are two independent random tokens.
    const Login login{Secrets::randomToken(), provider,      Secrets::randomToken(),
                      redirectUri,            codeChallenge, now + kLifetimeMs};
    m_database.run(QStringLiteral("INSERT INTO logins (id, provider, state, redirect_uri, code_challenge, expires_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?)"),
                   {login.id, login.provider, login.state, login.redirectUri, login.codeChallenge, login.expiresAtMs});
    return login;
}

std::optional<LoginStore::Login> LoginStore::findOpen(const QString &loginId) const
{
    // Completed and expired sign-ins are both refused, so reloading the page after a code was
    // issued shows the expired page.
    QSqlQuery query = m_database.run(QStringLiteral("SELECT id, provider, state, redirect_uri, code_challenge, "
                                                    "expires_at FROM logins WHERE id = ? AND completed = 0 "
                                                    "AND expires_at > ?"),
                                     {loginId, nowMs()});
    if (!query.next())
        return std::nullopt;
    return loginFrom(query);
}

QString LoginStore::issueCode(const QString &loginId, const QString &userId, bool isNewUser) const
{
    const QString code = Secrets::randomToken();
    // Marking the sign-in completed makes findOpen refuse it from now on.
    m_database.run(QStringLiteral("UPDATE logins SET completed = 1 WHERE id = ?"), {loginId});
    m_database.run(QStringLiteral("INSERT INTO authorization_codes (code_hash, login_id, user_id, is_new_user, "
                                  "expires_at) VALUES (?, ?, ?, ?, ?)"),
                   {Secrets::hash(code), loginId, userId, isNewUser, nowMs() + kLifetimeMs});
    return code;
}

std::optional<LoginStore::Grant> LoginStore::redeem(const QString &code) const
{
    const QString codeHash = Secrets::hash(code);
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT l.id, l.provider, l.state, l.redirect_uri, l.code_challenge, l.expires_at, "
                       "c.user_id, c.is_new_user, c.expires_at FROM authorization_codes c "
                       "JOIN logins l ON l.id = c.login_id WHERE c.code_hash = ?"),
        {codeHash});
    if (!query.next())
        return std::nullopt;
    const Grant grant{loginFrom(query), query.value(6).toString(), query.value(7).toBool()};
    const bool expired = query.value(8).toLongLong() <= nowMs();
    // The sign-in is deleted before the expiry check, and the JOIN above needs that row, so any
    // later attempt with this code finds nothing.
    m_database.run(QStringLiteral("DELETE FROM logins WHERE id = ?"), {grant.login.id});
    if (expired)
        return std::nullopt;
    return grant;
}

qint64 LoginStore::nowMs() const
{
    return m_clock.now().toMSecsSinceEpoch();
}
