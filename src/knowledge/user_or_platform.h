#pragma once

#include "api/json_reader.h"
#include "api/user.h"

#include <QJsonValue>

#include <optional>

// Who created or last changed a knowledge item: a user, or the platform. In JSON a single value:
// the text "platform" or a User object.
class UserOrPlatform
{
public:
    static UserOrPlatform platform() { return UserOrPlatform(std::nullopt); }
    static UserOrPlatform user(User user) { return UserOrPlatform(std::move(user)); }

    bool isPlatform() const { return !m_user; }
    // The user; none for the platform.
    const std::optional<User> &user() const { return m_user; }

    // "platform" exactly, else a complete User object; anything else fails as a type mismatch
    // ("Expected either User object or 'platform' string"), whatever made the User reading fail.
    static UserOrPlatform fromJson(const JsonReader &json);
    QJsonValue toJson() const;

private:
    explicit UserOrPlatform(std::optional<User> user)
        : m_user(std::move(user))
    {
    }

    std::optional<User> m_user;
};
