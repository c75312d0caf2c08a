/*
 * Declares one validation-error entry and the jsonFields table that links each member to its key.
 * Only input may be missing.
 */
#pragma once

#include "api/json_record.h"
#include "api/validation_input.h"
#include "api/validation_location.h"

#include <QList>
#include <QString>

#include <optional>

// One rejected field of a 422 body.
struct ValidationError
{
    QString type;
    // The validation log looks through these steps from the end for the last text step to decide
    // whether the input is secret.
    QList<ValidationLocation> loc;
    QString msg;
    std::optional<ValidationInput> input; // absent or null gives none

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("type", &ValidationError::type),
            jsonField("loc", &ValidationError::loc),
            jsonField("msg", &ValidationError::msg),
            jsonField("input", &ValidationError::input),
        };
    }
};
