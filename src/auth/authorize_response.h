#pragma once

#include "api/json_record.h"

#include <QString>

// The reply of the login-address requests: the provider page to open, the state the callback
// must carry back, and until when the page is valid (seconds since 1970 UTC).
struct AuthorizeResponse
{
    QString authorizationUrl;
    QString state;
    qint64 expiresAt = 0;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("authorization_url", &AuthorizeResponse::authorizationUrl),
            jsonField("state", &AuthorizeResponse::state),
            jsonField("expires_at", &AuthorizeResponse::expiresAt),
        };
    }
};
