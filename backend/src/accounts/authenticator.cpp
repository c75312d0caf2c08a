/*
 * Turns a request's Authorization header into a caller. The bearer token is looked up as a current
 * access token in the session store, and then its user is looked up in the directory. require
 * turns a missing caller into a 401, while callerOf and turnsOf answer without throwing.
 */
#include "accounts/authenticator.h"

#include "accounts/user_directory.h"
#include "wire/http_error.h"

#include <QHttpServerRequest>

namespace {

// Header names are compared case-insensitively and the first match wins; without one, the empty
// value is refused by callerOf.
QByteArray authorizationHeader(const QHttpServerRequest &request)
{
    const auto headers = request.headers();
    for (const auto &[name, value] : headers) {
        if (name.compare("authorization", Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

} // namespace

Authenticator::Authenticator(const SessionStore &sessions, const UserDirectory &users)
    : m_sessions(sessions)
    , m_users(users)
{
}

Authenticator::Caller Authenticator::require(const QHttpServerRequest &request) const
{
    const auto caller = callerOf(request);
    if (!caller)
        throw HttpError::unauthorized();
    return *caller;
}

std::optional<Authenticator::Caller> Authenticator::callerOf(const QHttpServerRequest &request) const
{
    return callerOf(authorizationHeader(request));
}

std::optional<QString> Authenticator::turnsOf(const QByteArray &authorization) const
{
    const auto caller = callerOf(authorization);
    if (!caller)
        return std::nullopt;
    const QString company = caller->companyId();
    // An empty string, as opposed to none, tells the caller the user is signed in but belongs to
    // no company.
    return company.isEmpty() ? QString() : turnsOfCompany(company);
}

std::optional<Authenticator::Caller> Authenticator::callerOf(const QByteArray &authorization) const
{
    // The scheme is matched case-insensitively and needs a following blank: "Bearer abc" and
    // "bearer abc" give "abc", while "Bearerabc" gives none. "Bearer " alone is trimmed to
    // "Bearer" first and also gives none.
    static const QByteArray kScheme("bearer ");
    const QByteArray header = authorization.trimmed();
    if (!header.left(kScheme.size()).toLower().startsWith(kScheme))
        return std::nullopt;
    const QString token = QString::fromLatin1(header.mid(kScheme.size()).trimmed());
    if (token.isEmpty())
        return std::nullopt;
    const auto session = m_sessions.findByAccessToken(token);
    if (!session)
        return std::nullopt;
    // A session whose user no longer exists is refused as well.
    const auto user = m_users.user(session->userId);
    if (!user)
        return std::nullopt;
    return Caller{*session, *user};
}
