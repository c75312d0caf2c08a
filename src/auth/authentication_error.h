#pragma once

#include <QString>

// The last sign-in failure worth showing to the user. Published, never thrown.
class AuthenticationError
{
public:
    enum class Case {
        oauthFailed,
        corruptedTokens,
        tokenVerificationFailed,
        noRefreshToken,
        refreshFailed,
        keychainStoreFailed,
        keychainUnavailable,
        networkError,
    };

    explicit AuthenticationError(Case errorCase) : m_case(errorCase) {}
    static AuthenticationError oauthFailed(QString text);

    Case errorCase() const { return m_case; }
    QString description() const;

    friend bool operator==(const AuthenticationError &, const AuthenticationError &) = default;

private:
    Case m_case;
    QString m_text; // oauthFailed only
};
