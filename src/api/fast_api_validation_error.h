#pragma once

#include "api/json_reader.h"
#include "api/validation_error.h"

#include <QJsonObject>
#include <QList>

// The body of a 422 reply (Part 2.103): {"detail": [ValidationError...]}.
struct FastAPIValidationError
{
    QList<ValidationError> detail; // "detail", required

    static FastAPIValidationError fromJson(const JsonReader &json);
    QJsonObject toJson() const;
};
