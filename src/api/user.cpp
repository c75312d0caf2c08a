#include "api/user.h"

#include "api/json_writer.h"

QString rawValue(UserRole role)
{
    switch (role) {
    case UserRole::platformAdmin:
        return QStringLiteral("platform_admin");
    case UserRole::companyAdmin:
        return QStringLiteral("company_admin");
    case UserRole::companyUser:
        return QStringLiteral("company_user");
    }
    return QString();
}

template<>
QList<UserRole> allCases<UserRole>()
{
    return {UserRole::platformAdmin, UserRole::companyAdmin, UserRole::companyUser};
}

User User::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    User user;
    user.id = object.get<QUuid>(QStringLiteral("id"));
    user.companyId = object.getOptional<QUuid>(QStringLiteral("company_id"));
    user.email = object.get<QString>(QStringLiteral("email"));
    user.role = object.get<UserRole>(QStringLiteral("role"));
    user.firstName = object.getOptional<QString>(QStringLiteral("first_name"));
    user.lastName = object.getOptional<QString>(QStringLiteral("last_name"));
    user.workRole = object.getOptional<QString>(QStringLiteral("work_role"));
    return user;
}

QJsonObject User::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("id"), id);
    object.setOptional(QStringLiteral("company_id"), companyId);
    object.set(QStringLiteral("email"), email);
    object.set(QStringLiteral("role"), role);
    object.setOptional(QStringLiteral("first_name"), firstName);
    object.setOptional(QStringLiteral("last_name"), lastName);
    object.setOptional(QStringLiteral("work_role"), workRole);
    return object.object();
}

QString User::fullName() const
{
    if (firstName && lastName)
        return *firstName + QLatin1Char(' ') + *lastName;
    if (firstName)
        return *firstName;
    if (lastName)
        return *lastName;
    return email;
}

QString User::displayName() const
{
    const QString name = fullName();
    return name.isEmpty() ? email : name;
}
