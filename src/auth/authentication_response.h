#pragma once

#include "api/company.h"
#include "api/user.h"

#include <QString>

#include <optional>

class JsonReader;

// The reply of the callback and refresh requests: a new set of tokens and who they belong to.
struct AuthenticationResponse
{
    QString accessToken;
    std::optional<QString> refreshToken;
    QString tokenType;
    std::optional<qint64> expiresIn; // seconds
    bool isNewUser = false;
    User user;
    std::optional<Company> company;

    static AuthenticationResponse fromJson(const JsonReader &json);
};
