/*
 * Declares the owner record and its jsonFields table, which pairs each snake_case key with the
 * member it fills; only the two name parts are optional.
 */
#pragma once

#include "api/json_record.h"

#include <QString>
#include <QUuid>

#include <optional>

// A stored meeting's owner.
struct SimpleUser
{
    QUuid id;
    QString email;
    std::optional<QString> firstName;
    std::optional<QString> lastName;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("id", &SimpleUser::id),
            jsonField("email", &SimpleUser::email),
            jsonField("first_name", &SimpleUser::firstName),
            jsonField("last_name", &SimpleUser::lastName),
        };
    }
};
