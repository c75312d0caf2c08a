#pragma once

#include "api/json_record.h"

#include <QString>

// The body of the refresh request.
struct RefreshTokenRequest
{
    QString refreshToken;

    static constexpr auto jsonFields() { return std::tuple{jsonField("refresh_token", &RefreshTokenRequest::refreshToken)}; }
};
