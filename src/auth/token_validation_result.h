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
        Invalid, // stored, but not a set of tokens
        Unavailable, // the keychain is locked, missing or did not answer: what it holds is unknown
    };

    Kind kind = Kind::Missing;
    std::optional<AuthTokens> tokens; // present for Valid and Expired
};
