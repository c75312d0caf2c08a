#pragma once

#include "api/json_reader.h"

#include <QJsonValue>
#include <QString>

#include <optional>

// The rejected input as a 422 body echoes it: a text, or null for any other JSON
// value. (A third case, `object`, is never produced: as the body is read, a JSON
// object gives null, and the log prints "Input: null".)
struct ValidationInput
{
    std::optional<QString> string; // none is the `null` case

    static ValidationInput fromJson(const JsonReader &json);
    QJsonValue toJson() const;
};
