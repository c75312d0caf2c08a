#pragma once

#include "api/json_reader.h"
#include "api/validation_input.h"
#include "api/validation_location.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One rejected field of a 422 body (Part 2.103).
struct ValidationError
{
    QString type;                        // "type", required
    QList<ValidationLocation> loc;       // "loc", required
    QString msg;                         // "msg", required
    std::optional<ValidationInput> input; // "input": absent or null gives none

    static ValidationError fromJson(const JsonReader &json);
    QJsonObject toJson() const;
};
