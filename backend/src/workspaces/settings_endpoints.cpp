/*
 * Handles the two account-deletion routes. Each finds the caller through the Authenticator,
 * deletes through UserDirectory, and only then asks SearchUpkeep to run, so a refused or failed
 * deletion never triggers it.
 */
#include "workspaces/settings_endpoints.h"

#include "accounts/authenticator.h"
#include "accounts/user_directory.h"
#include "http/router.h"
#include "knowledge/search_upkeep.h"
#include "wire/http_error.h"

namespace {

// Both company admins and platform admins count as administrators of the caller's company.
bool isAdministrator(const QString &role)
{
    return role == QLatin1String("company_admin") || role == QLatin1String("platform_admin");
}

QHttpServerResponse deleted()
{
    return QHttpServerResponse(QHttpServerResponse::StatusCode::NoContent);
}

} // namespace

SettingsEndpoints::SettingsEndpoints(const UserDirectory &users, const Authenticator &authenticator,
                                     SearchUpkeep &searchUpkeep)
    : m_users(users)
    , m_authenticator(authenticator)
    , m_searchUpkeep(searchUpkeep)
{
}

void SettingsEndpoints::addRoutes(Router &router) const
{
    router.add(Router::Method::Delete, QStringLiteral("/settings/user"),
               [this](const QHttpServerRequest &request, const QStringList &) { return deleteUser(request); });
    router.add(Router::Method::Delete, QStringLiteral("/settings/company"),
               [this](const QHttpServerRequest &request, const QStringList &) { return deleteCompany(request); });
}

// The caller's own id is the only one that can be deleted here; no body or path names a user.
QHttpServerResponse SettingsEndpoints::deleteUser(const QHttpServerRequest &request) const
{
    m_users.deleteUser(m_authenticator.require(request).userId());
    m_searchUpkeep.request();
    return deleted();
}

// Order of refusals: 404 without a company, 403 for anyone but an admin, 403 for the "enterprise"
// plan. Only after all three does the deletion run.
QHttpServerResponse SettingsEndpoints::deleteCompany(const QHttpServerRequest &request) const
{
    const Authenticator::Caller caller = m_authenticator.require(request);
    const auto company = m_users.company(caller.companyId());
    if (!company)
        throw HttpError::notFound(QStringLiteral("You do not belong to a company"));
    if (!isAdministrator(caller.user.value(QStringLiteral("role")).toString()))
        throw HttpError::forbidden(QStringLiteral("Only company admins can delete the company"));
    if (company->value(QStringLiteral("pricing_plan")).toString() == QLatin1String("enterprise"))
        throw HttpError::forbidden(QStringLiteral("Enterprise accounts are managed by your enterprise team"));
    m_users.deleteCompany(caller.companyId());
    m_searchUpkeep.request();
    return deleted();
}
