#pragma once

#include "api/json_record.h"
#include "api/raw_value_enum.h"

#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// The user's rights within the company.
enum class UserRole { platformAdmin, companyAdmin, companyUser };

constexpr auto rawValues(UserRole)
{
    return rawValueTable<UserRole>({
        {UserRole::platformAdmin, "platform_admin"},
        {UserRole::companyAdmin, "company_admin"},
        {UserRole::companyUser, "company_user"},
    });
}

// The signed-in person as the backend reports it.
// Identified by `id`; no equality. Decoded strictly (json_reader.h); never sent.
struct User
{
    QUuid id;
    std::optional<QUuid> companyId;
    QString email;
    UserRole role = UserRole::companyUser;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<QString> workRole;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("id", &User::id),
            jsonField("company_id", &User::companyId),
            jsonField("email", &User::email),
            jsonField("role", &User::role),
            jsonField("first_name", &User::firstName),
            jsonField("last_name", &User::lastName),
            jsonField("work_role", &User::workRole),
        };
    }

    // First and last name joined by one blank when both are present, else the one present, else
    // the e-mail address. A name is present when its key held a non-null value, even "".
    QString fullName() const;
    // The full name, or the e-mail address when the full name is the empty text.
    QString displayName() const;
};

Q_DECLARE_METATYPE(User)
