/*
 * Reads and writes the choice as one JSON value. Only the exact platform string means no user;
 * anything else must decode as a User.
 */
#include "knowledge/user_or_platform.h"

#include "api/json_writer.h"

namespace {
const QString kPlatform = QStringLiteral("platform");
} // namespace

UserOrPlatform UserOrPlatform::fromJson(const JsonReader &json)
{
    // Any other string falls through to the User decoding and fails there.
    if (json.value().isString() && json.value().toString() == kPlatform)
        return platform();
    try {
        return user(json.decode<User>());
    } catch (const DecodingError &) {
        json.failTypeMismatch(QStringLiteral("either User object or 'platform' string"),
                              QStringLiteral("Expected either User object or 'platform' string"));
    }
}

QJsonValue UserOrPlatform::toJson() const
{
    return m_user ? toJsonValue(*m_user) : QJsonValue(kPlatform);
}
