#pragma once

#include "api/company.h"
#include "api/user.h"

#include <optional>

class JsonReader;

// The reply of the session check: who the tokens belong to.
struct VerifyConnectionTokenResponse
{
    User user;
    std::optional<Company> company;

    static VerifyConnectionTokenResponse fromJson(const JsonReader &json);
};
