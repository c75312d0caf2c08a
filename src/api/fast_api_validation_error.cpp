/*
 * Reads the required "detail" list of a 422 body into the record; writing emits only that key.
 */
#include "api/fast_api_validation_error.h"

#include "api/json_writer.h"

FastAPIValidationError FastAPIValidationError::fromJson(const JsonReader &json)
{
    return {json.object().get<QList<ValidationError>>(QStringLiteral("detail"))};
}

QJsonObject FastAPIValidationError::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("detail"), detail);
    return object.object();
}
