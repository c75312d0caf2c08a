/*
 * Keeps a JSON string as text and turns every other JSON value into none, which is written back as
 * null.
 */
#include "api/validation_input.h"

ValidationInput ValidationInput::fromJson(const JsonReader &json)
{
    if (json.value().isString())
        return {json.value().toString()};
    return {std::nullopt};
}

QJsonValue ValidationInput::toJson() const
{
    if (string)
        return *string;
    return QJsonValue(QJsonValue::Null);
}
