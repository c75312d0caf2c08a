#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What the request core needs of the sign-in: the authorisation value and the renewal
// after a 401 reply. The authentication manager implements it and is registered as the
// shared source; tests register fakes.
class AuthorizationSource
{
public:
    virtual ~AuthorizationSource() = default;

    // The token type, a blank and the access token; none without tokens.
    virtual std::optional<QString> authorizationHeader() const = 0;

    // Renews the tokens only when tokens exist and expire within 300 seconds; never fails.
    virtual QCoro::Task<void> refreshTokensIfNeeded() = 0;

    // The registered source every backend client uses; null when none is registered (then every
    // request that needs authorisation fails as unauthorised).
    static AuthorizationSource *shared();
};
