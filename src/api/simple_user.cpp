/*
 * Converts a SimpleUser to and from a JSON object under its jsonFields keys. id and email are read
 * as required, while the two name parts go through getOptional and setOptional.
 */
#include "api/simple_user.h"

#include "api/json_writer.h"

SimpleUser SimpleUser::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    SimpleUser user;
    user.id = object.get<QUuid>(QStringLiteral("id"));
    user.email = object.get<QString>(QStringLiteral("email"));
    user.firstName = object.getOptional<QString>(QStringLiteral("first_name"));
    user.lastName = object.getOptional<QString>(QStringLiteral("last_name"));
    return user;
}

QJsonObject SimpleUser::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("id"), id);
    object.set(QStringLiteral("email"), email);
    object.setOptional(QStringLiteral("first_name"), firstName);
    object.setOptional(QStringLiteral("last_name"), lastName);
    return object.object();
}
