#pragma once

#include "api/company.h"
#include "api/json_record.h"
#include "api/user.h"

#include <optional>

// The reply of the session check: who the tokens belong to.
struct VerifyConnectionTokenResponse
{
    User user;
    std::optional<Company> company;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("user", &VerifyConnectionTokenResponse::user),
            jsonField("company", &VerifyConnectionTokenResponse::company),
        };
    }
};
