#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class Clock;
class CompanyDomains;
class Database;
class DemoCompanySeeders;
class UserDirectory;

// What onboarding writes: new companies with their first user, and feature-usage pings.
class OnboardingStore
{
public:
    static constexpr qint64 kKeptPings = 10'000;

    struct NewCompany
    {
        QString name;
        QString type;                 // "organization" or "demo_sandbox"
        QString pricingPlan;
        std::optional<QString> domain; // registered for the company when set
    };

    OnboardingStore(const Database &database, const UserDirectory &users, const CompanyDomains &domains,
                    const DemoCompanySeeders &demoSeeders, const Clock &clock);

    // Creates the company with the user as its admin, all or nothing; a demo sandbox gets its
    // demo data. Returns the company's identifier.
    QString createCompanyFor(const QString &userId, const NewCompany &company) const;
    // Stores the ping; only the newest kKeptPings are kept.
    void recordPing(const QString &feature, const std::optional<QJsonObject> &additionalData) const;

private:
    const Database &m_database;
    const UserDirectory &m_users;
    const CompanyDomains &m_domains;
    const DemoCompanySeeders &m_demoSeeders;
    const Clock &m_clock;
};
