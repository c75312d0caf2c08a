#pragma once

#include "accounts/session_store.h"

#include <QJsonObject>

#include <optional>

class QHttpServerRequest;
class UserDirectory;

// The bearer check of every authorised endpoint: the request's "Authorization: Bearer <token>"
// must name a known, unexpired access token of an existing user, else HttpError 401.
class Authenticator
{
public:
    struct Caller
    {
        SessionStore::Session session;
        QJsonObject user; // the user record as the wire carries it

        QString userId() const { return session.userId; }
        // Empty for a user without a company.
        QString companyId() const { return user.value(QStringLiteral("company_id")).toString(); }
    };

    Authenticator(const SessionStore &sessions, const UserDirectory &users);

    Caller require(const QHttpServerRequest &request) const;
    // The caller when the request names a signed-in user, as require checks it; none otherwise.
    std::optional<Caller> callerOf(const QHttpServerRequest &request) const;
    // Whether an Authorization header's value names a signed-in user, as require checks it.
    bool accepts(const QByteArray &authorization) const { return callerOf(authorization).has_value(); }
    // Whose turns the requests with this Authorization header's value wait in where all share
    // a few places: its caller's company; empty for a caller without one, who holds as the
    // client's address (any number of sign-ups from one address are one holder); none when it
    // names no signed-in user.
    std::optional<QString> turnsOf(const QByteArray &authorization) const;
    // The turns of a company's callers.
    static QString turnsOfCompany(const QString &companyId) { return QStringLiteral("company ") + companyId; }

private:
    std::optional<Caller> callerOf(const QByteArray &authorization) const;

    const SessionStore &m_sessions;
    const UserDirectory &m_users;
};
