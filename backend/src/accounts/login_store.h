#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class Clock;
class Database;

// Browser sign-ins in progress: what the app sent with its login-address request (provider,
// redirect address, the S256 challenge of its code verifier) and the state handed back; then
// the one-time authorization code that the sign-in page issues for the chosen account.
class LoginStore
{
public:
    struct Login
    {
        QString id;
        QString provider;
        QString state;
        QString redirectUri;
        QString codeChallenge;
        qint64 expiresAtMs = 0;
    };
    struct Grant
    {
        Login login;
        QString userId;
        bool isNewUser = false;
    };

    static constexpr qint64 kLifetimeMs = 10 * 60 * 1000;

    // The sign-in providers this backend stands in for: "google" and "microsoft".
    static const QStringList &providers();

    LoginStore(const Database &database, const Clock &clock);

    Login begin(const QString &provider, const QString &redirectUri, const QString &codeChallenge) const;
    // A sign-in that has not expired and has not issued its code yet.
    std::optional<Login> findOpen(const QString &loginId) const;
    // Issues the sign-in's one code (kept only as a hash) and closes the sign-in.
    QString issueCode(const QString &loginId, const QString &userId, bool isNewUser) const;
    // Spends a code: whatever the outcome of the exchange, a code works at most once.
    std::optional<Grant> redeem(const QString &code) const;

private:
    qint64 nowMs() const;

    const Database &m_database;
    const Clock &m_clock;
};
