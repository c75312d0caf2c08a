/*
 * Converts the backend's error body between JSON and APIErrorResponse. message is required, while
 * code and details are optional. details is an object whose values are each read as text.
 */
#include "api/api_error_response.h"

#include "api/json_writer.h"

APIErrorResponse APIErrorResponse::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    APIErrorResponse response;
    response.message = object.get<QString>(QStringLiteral("message"));
    response.code = object.getOptional<QString>(QStringLiteral("code"));
    if (std::optional<JsonReader> details = object.optional(QStringLiteral("details"))) {
        const JsonObjectReader detailsObject = details->object();
        QMap<QString, QString> map;
        // Every key of the details object goes into the map, each read through the same text
        // getter as message.
        for (const QString &key : detailsObject.object().keys())
            map.insert(key, detailsObject.get<QString>(key));
        response.details = map;
    }
    return response;
}

QJsonObject APIErrorResponse::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("message"), message);
    object.setOptional(QStringLiteral("code"), code);
    // Written only when present, so a missing map stays absent rather than becoming an empty
    // object.
    if (details) {
        QJsonObject map;
        for (auto it = details->cbegin(); it != details->cend(); ++it)
            map.insert(it.key(), it.value());
        object.set(QStringLiteral("details"), map);
    }
    return object.object();
}
