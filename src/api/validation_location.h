#pragma once

#include "api/json_reader.h"

#include <QJsonValue>
#include <QString>

#include <variant>

// One step of the path to a rejected field in a 422 body (Part 2.103): a text or a whole number.
struct ValidationLocation
{
    std::variant<QString, qint64> value;

    // Text first, then a whole number; anything else is a type mismatch ("Expected String or Int").
    static ValidationLocation fromJson(const JsonReader &json);
    QJsonValue toJson() const;
    // The text unchanged, a number in decimal.
    QString text() const;
};
