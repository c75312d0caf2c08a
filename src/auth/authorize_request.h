/*
 * Holds the two strings of a login-address request body. jsonFields pairs each member with its
 * snake_case JSON key.
 */
#pragma once

#include "api/json_record.h"

#include <QString>

// The body of the login-address requests.
struct AuthorizeRequest
{
    QString redirectUri;
    QString codeVerifier;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("redirect_uri", &AuthorizeRequest::redirectUri),
            jsonField("code_verifier", &AuthorizeRequest::codeVerifier),
        };
    }
};
