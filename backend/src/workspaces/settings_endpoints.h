#pragma once

#include <QHttpServerResponse>

class Authenticator;
class Router;
class SearchUpkeep;
class UserDirectory;

// Account deletion: DELETE "/settings/user" removes the signed-in user; DELETE
// "/settings/company" removes the user's company with all its users, and only an admin of a
// company that is not on the enterprise plan may do it. Both end the deleted users' sessions.
// The search passages of what goes with them are removed behind the reply.
class SettingsEndpoints
{
public:
    SettingsEndpoints(const UserDirectory &users, const Authenticator &authenticator, SearchUpkeep &searchUpkeep);

    void addRoutes(Router &router) const;

private:
    QHttpServerResponse deleteUser(const QHttpServerRequest &request) const;
    QHttpServerResponse deleteCompany(const QHttpServerRequest &request) const;

    const UserDirectory &m_users;
    const Authenticator &m_authenticator;
    SearchUpkeep &m_searchUpkeep;
};
