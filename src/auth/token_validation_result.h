#pragma once

#include "auth/auth_tokens.h"

#include <optional>

// What reading the stored set of tokens found.
struct TokenValidationResult
{
    enum class Kind {
        Valid,   // stored, readable and not expired
        Expired, // stored and readable, but expired
        Missing, // nothing stored
        Invalid, // not readable, or not a set of tokens
    };

    Kind kind = Kind::Missing;
    std::optional<AuthTokens> tokens; // present for Valid and Expired
};
