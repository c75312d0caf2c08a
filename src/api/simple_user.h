#pragma once

#include "api/json_reader.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// A stored meeting's owner (Part 2.107).
struct SimpleUser
{
    QUuid id;                         // "id", required
    QString email;                    // "email", required
    std::optional<QString> firstName; // "first_name"
    std::optional<QString> lastName;  // "last_name"

    static SimpleUser fromJson(const JsonReader &json);
    QJsonObject toJson() const;
};
