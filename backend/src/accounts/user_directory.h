#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class Database;

// Users and their companies, read in the wire form of the user and company records.
class UserDirectory
{
public:
    struct NewCompany
    {
        QString name;
        QString type;
        QString pricingPlan;
        QStringList enabledFeatures;
    };
    struct NewUser
    {
        QString email;
        QString role;
        std::optional<QString> companyId;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> workRole;
    };
    // A line of the sign-in page's account list.
    struct AccountSummary
    {
        QString email;
        QString name;
        QString companyName;
        QString role;
    };

    explicit UserDirectory(const Database &database);

    QString addCompany(const NewCompany &company) const;
    QString addUser(const NewUser &user) const;

    // The user record, with "company_id" and the optional names only where they are set.
    std::optional<QJsonObject> user(const QString &userId) const;
    std::optional<QJsonObject> company(const QString &companyId) const;
    // {"user": ..., "company": ...}, the company left out for a user without one.
    QJsonObject account(const QString &userId) const;
    std::optional<QString> userIdForEmail(const QString &email) const;
    // The first accounts made (the demo accounts come first), at most limit of them, sorted
    // by company and e-mail address.
    QList<AccountSummary> firstAccounts(int limit) const;
    qint64 accountCount() const;

    // Makes the user a member of the company with the role, leaving any earlier company.
    void joinCompany(const QString &userId, const QString &companyId, const QString &role) const;

    // Deleting a user removes their sessions, codes and meetings with them; deleting a
    // company removes its users, and with them everything of theirs.
    void deleteUser(const QString &userId) const;
    void deleteCompany(const QString &companyId) const;

private:
    const Database &m_database;
};
