#pragma once

#include "api/json_reader.h"
#include "api/raw_value_enum.h"

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// The user's rights within the company (Part 2.105).
enum class UserRole {
    platformAdmin, // "platform_admin"
    companyAdmin,  // "company_admin"
    companyUser,   // "company_user"
};

QString rawValue(UserRole role);
template<>
QList<UserRole> allCases<UserRole>();

// The signed-in person as the backend reports it (Part 2.105, with piece-01's Overview).
// Identified by `id`; no equality. Decoded strictly (json_reader.h); never sent.
struct User
{
    QUuid id;                         // "id"
    std::optional<QUuid> companyId;   // "company_id"
    QString email;                    // "email"
    UserRole role = UserRole::companyUser; // "role"
    std::optional<QString> firstName; // "first_name"
    std::optional<QString> lastName;  // "last_name"
    std::optional<QString> workRole;  // "work_role"

    static User fromJson(const JsonReader &json);
    QJsonObject toJson() const;

    // First and last name joined by one blank when both are present, else the one present, else
    // the e-mail address. A name is present when its key held a non-null value, even "".
    QString fullName() const;
    // The full name, or the e-mail address when the full name is the empty text.
    QString displayName() const;
};

Q_DECLARE_METATYPE(User)
