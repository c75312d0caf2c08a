#pragma once

#include "api/json_record.h"

#include <QString>

// The body of the callback requests that exchange the provider's code for tokens.
struct OAuthExchangeRequest
{
    QString code;
    QString codeVerifier;
    QString state;
    QString redirectUri;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("code", &OAuthExchangeRequest::code),
            jsonField("code_verifier", &OAuthExchangeRequest::codeVerifier),
            jsonField("state", &OAuthExchangeRequest::state),
            jsonField("redirect_uri", &OAuthExchangeRequest::redirectUri),
        };
    }
};
