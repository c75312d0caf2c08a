#pragma once

#include "api/company.h"
#include "api/json_record.h"
#include "api/user.h"

#include <QString>

#include <optional>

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

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("access_token", &AuthenticationResponse::accessToken),
            jsonField("refresh_token", &AuthenticationResponse::refreshToken),
            jsonField("token_type", &AuthenticationResponse::tokenType),
            jsonField("expires_in", &AuthenticationResponse::expiresIn),
            jsonField("is_new_user", &AuthenticationResponse::isNewUser),
            jsonField("user", &AuthenticationResponse::user),
            jsonField("company", &AuthenticationResponse::company),
        };
    }
};
