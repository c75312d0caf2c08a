#pragma once

#include "api/json_record.h"
#include "api/validation_error.h"

#include <QList>

// The body of a 422 reply: {"detail": [ValidationError...]}.
struct FastAPIValidationError
{
    QList<ValidationError> detail;

    static constexpr auto jsonFields() { return std::tuple{jsonField("detail", &FastAPIValidationError::detail)}; }
};
