/*
 * Reads and writes one entry of a 422 detail list. Each loc step is decoded through
 * ValidationLocation, and input through ValidationInput.
 */
#include "api/validation_error.h"

#include "api/json_writer.h"

ValidationError ValidationError::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    ValidationError error;
    error.type = object.get<QString>(QStringLiteral("type"));
    // A loc step that is neither text nor a whole number fails decoding of this entry.
    error.loc = object.get<QList<ValidationLocation>>(QStringLiteral("loc"));
    error.msg = object.get<QString>(QStringLiteral("msg"));
    error.input = object.getOptional<ValidationInput>(QStringLiteral("input"));
    return error;
}

QJsonObject ValidationError::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("type"), type);
    object.set(QStringLiteral("loc"), loc);
    object.set(QStringLiteral("msg"), msg);
    object.setOptional(QStringLiteral("input"), input);
    return object.object();
}
