#pragma once

#include "api/json_reader.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The rejected input as a 422 body echoes it (Part 2.103): a text, or null for any other JSON
// value. (The spec's third case, `object`, is never produced: as the Part reads it, a JSON
// object gives null, and the log prints "Input: null".)
struct ValidationInput
{
    std::optional<QString> string; // none is the `null` case

    static ValidationInput fromJson(const JsonReader &json);
    QJsonValue toJson() const;
};
