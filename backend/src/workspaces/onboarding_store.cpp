/*
 * Writes what onboarding creates. createCompanyFor adds the company, its domain, the user as
 * "company_admin" and, for "demo_sandbox" only, the demo data, all inside one transaction.
 * recordPing inserts a ping and then deletes older rows by id.
 */
#include "workspaces/onboarding_store.h"

#include "accounts/company_domains.h"
#include "accounts/user_directory.h"
#include "clock.h"
#include "demo/demo_company_seeders.h"
#include "storage/database.h"

#include <QJsonDocument>
#include <QSqlQuery>

OnboardingStore::OnboardingStore(const Database &database, const UserDirectory &users, const CompanyDomains &domains,
                                 const DemoCompanySeeders &demoSeeders, const Clock &clock)
    : m_database(database)
    , m_users(users)
    , m_domains(domains)
    , m_demoSeeders(demoSeeders)
    , m_clock(clock)
{
}

QString OnboardingStore::createCompanyFor(const QString &userId, const NewCompany &company) const
{
    // Every write below shares this transaction, which is committed only after the last step; a
    // throw leaves commit unreached.
    Database::Transaction transaction(m_database);
    const QString companyId = m_users.addCompany({company.name, company.type, company.pricingPlan, {}});
    if (company.domain)
        m_domains.add(companyId, *company.domain, true);
    m_users.joinCompany(userId, companyId, QStringLiteral("company_admin"));
    // Only "demo_sandbox" is seeded; any other type, including "demo", gets no demo data.
    if (company.type == QLatin1String("demo_sandbox"))
        m_demoSeeders.seed({companyId, userId});
    transaction.commit();
    return companyId;
}

void OnboardingStore::recordPing(const QString &feature, const std::optional<QJsonObject> &additionalData) const
{
    // Without additional data a null QString is bound, so the column is written as SQL NULL rather
    // than empty text.
    const QVariant data = additionalData ? QVariant(QString::fromUtf8(QJsonDocument(*additionalData).toJson(QJsonDocument::Compact)))
                                         : QVariant(QMetaType::fromType<QString>());
    const QSqlQuery inserted = m_database.run(
        QStringLiteral("INSERT INTO feature_usage_pings (feature, additional_data, received_at) VALUES (?, ?, ?)"),
        {feature, data, m_clock.now().toMSecsSinceEpoch()});
    // Keeps the kKeptPings highest ids: after insert id 10 050, rows with id 50 or lower are
    // deleted. While ids stay at 10 000 or below, the bound is zero or less and nothing is
    // deleted.
    m_database.run(QStringLiteral("DELETE FROM feature_usage_pings WHERE id <= ?"),
                   {inserted.lastInsertId().toLongLong() - kKeptPings});
}
