#pragma once

#include <QString>

// What the sign-in screen tells the user: the last sign-in failure worth showing, or that a company
// they gave up creating (Abort) was created all the same, so that signing in opens it. Published,
// never thrown.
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
        companyCreatedAfterAbort,
    };

    explicit AuthenticationError(Case errorCase) : m_case(errorCase) {}
    static AuthenticationError oauthFailed(QString text);
    static AuthenticationError companyCreatedAfterAbort(QString companyName);

    Case errorCase() const { return m_case; }
    QString description() const;
    // The stored sign-in was kept (the backend or the keychain could not be reached): checking
    // it again may well succeed.
    bool keepsStoredSignIn() const { return m_case == Case::networkError || m_case == Case::keychainUnavailable; }

    friend bool operator==(const AuthenticationError &, const AuthenticationError &) = default;

private:
    Case m_case;
    QString m_text; // the failure of oauthFailed, the company's name of companyCreatedAfterAbort
};
