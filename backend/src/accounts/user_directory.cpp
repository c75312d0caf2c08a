/*
 * Stores users and companies in two SQL tables and reads them back as JSON objects, with every
 * statement sent through Database::run and its values bound as parameters. Each add method makes
 * its id with WireFormat::newId, inserts the row and returns that id. Optional fields go in as
 * typed SQL NULL, and on reading they are left out of the object, so an unset field never appears
 * as an empty string. account joins the user and company lookups, and firstAccounts feeds the
 * sign-in page's list from the rows made first.
 */
#include "accounts/user_directory.h"

#include "storage/database.h"
#include "wire/wire_format.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

QVariant nullable(const std::optional<QString> &text)
{
    // A null QVariant of QString type binds SQL NULL rather than an empty string, so an unset
    // optional stays unset in the row.
    return text ? QVariant(*text) : QVariant(QMetaType::fromType<QString>());
}

void insertIfSet(QJsonObject &object, const QString &key, const QVariant &value)
{
    // A NULL column reads back as a null QVariant, so the key is left out instead of being set to
    // "".
    if (!value.isNull())
        object.insert(key, value.toString());
}

} // namespace

UserDirectory::UserDirectory(const Database &database)
    : m_database(database)
{
}

QString UserDirectory::addCompany(const NewCompany &company) const
{
    const QString id = WireFormat::newId();
    // The feature list is kept as compact JSON text, e.g. {"a", "b"} becomes ["a","b"], and
    // company() parses it back.
    const QByteArray features =
        QJsonDocument(QJsonArray::fromStringList(company.enabledFeatures)).toJson(QJsonDocument::Compact);
    m_database.run(QStringLiteral("INSERT INTO companies (id, name, type, pricing_plan, enabled_features) "
                                  "VALUES (?, ?, ?, ?, ?)"),
                   {id, company.name, company.type, company.pricingPlan, QString::fromUtf8(features)});
    return id;
}

QString UserDirectory::addUser(const NewUser &user) const
{
    const QString id = WireFormat::newId();
    m_database.run(QStringLiteral("INSERT INTO users (id, company_id, email, role, first_name, last_name, work_role) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {id, nullable(user.companyId), user.email, user.role, nullable(user.firstName),
                    nullable(user.lastName), nullable(user.workRole)});
    return id;
}

std::optional<QJsonObject> UserDirectory::user(const QString &userId) const
{
    QSqlQuery query = m_database.run(QStringLiteral("SELECT id, company_id, email, role, first_name, last_name, "
                                                    "work_role FROM users WHERE id = ?"),
                                     {userId});
    // next() moves onto the first result row, so an unknown id gives nullopt.
    if (!query.next())
        return std::nullopt;
    // The value() indexes follow the SELECT's column order: 0 id, 1 company_id, 2 email, 3 role, 4
    // first_name, 5 last_name, 6 work_role.
    QJsonObject user{
        {QStringLiteral("id"), query.value(0).toString()},
        {QStringLiteral("email"), query.value(2).toString()},
        {QStringLiteral("role"), query.value(3).toString()},
    };
    insertIfSet(user, QStringLiteral("company_id"), query.value(1));
    insertIfSet(user, QStringLiteral("first_name"), query.value(4));
    insertIfSet(user, QStringLiteral("last_name"), query.value(5));
    insertIfSet(user, QStringLiteral("work_role"), query.value(6));
    return user;
}

std::optional<QJsonObject> UserDirectory::company(const QString &companyId) const
{
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT id, name, type, pricing_plan, enabled_features FROM companies WHERE id = ?"),
        {companyId});
    if (!query.next())
        return std::nullopt;
    return QJsonObject{
        {QStringLiteral("id"), query.value(0).toString()},
        {QStringLiteral("name"), query.value(1).toString()},
        {QStringLiteral("type"), query.value(2).toString()},
        {QStringLiteral("pricing_plan"), query.value(3).toString()},
        {QStringLiteral("enabled_features"), QJsonDocument::fromJson(query.value(4).toByteArray()).array()},
    };
}

QJsonObject UserDirectory::account(const QString &userId) const
{
    // An unknown user gives {"user": {}}, and the company is then looked up with an empty id.
    const QJsonObject user = this->user(userId).value_or(QJsonObject());
    QJsonObject account{{QStringLiteral("user"), user}};
    // A user without a company_id reads as "" here, so the company key is added only when a
    // company row matches.
    if (const auto company = this->company(user.value(QStringLiteral("company_id")).toString()))
        account.insert(QStringLiteral("company"), *company);
    return account;
}

std::optional<QString> UserDirectory::userIdForEmail(const QString &email) const
{
    QSqlQuery query = m_database.run(QStringLiteral("SELECT id FROM users WHERE email = ?"), {email});
    if (!query.next())
        return std::nullopt;
    return query.value(0).toString();
}

QList<UserDirectory::AccountSummary> UserDirectory::firstAccounts(int limit) const
{
    // The inner query takes the first limit rows by rowid before the join, and the outer ORDER BY
    // then puts users without a company last, then sorts by company name and e-mail. The name is
    // trimmed, so first name "Ann" with no last name gives "Ann", and neither gives "".
    QSqlQuery query = m_database.run(
        QStringLiteral("SELECT u.email, TRIM(COALESCE(u.first_name, '') || ' ' || COALESCE(u.last_name, '')), "
                       "COALESCE(c.name, ''), u.role FROM (SELECT * FROM users ORDER BY rowid LIMIT ?) u "
                       "LEFT JOIN companies c ON c.id = u.company_id ORDER BY c.name IS NULL, c.name, u.email"),
        {limit});
    QList<AccountSummary> accounts;
    while (query.next()) {
        accounts.append({query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
                         query.value(3).toString()});
    }
    return accounts;
}

qint64 UserDirectory::accountCount() const
{
    QSqlQuery query = m_database.run(QStringLiteral("SELECT COUNT(*) FROM users"));
    // COUNT(*) yields one row; 0 is returned only if the query gives none.
    return query.next() ? query.value(0).toLongLong() : 0;
}

void UserDirectory::joinCompany(const QString &userId, const QString &companyId, const QString &role) const
{
    // An unknown user id matches no row and changes nothing.
    m_database.run(QStringLiteral("UPDATE users SET company_id = ?, role = ? WHERE id = ?"), {companyId, role, userId});
}

void UserDirectory::deleteUser(const QString &userId) const
{
    m_database.run(QStringLiteral("DELETE FROM users WHERE id = ?"), {userId});
}

void UserDirectory::deleteCompany(const QString &companyId) const
{
    m_database.run(QStringLiteral("DELETE FROM companies WHERE id = ?"), {companyId});
}
