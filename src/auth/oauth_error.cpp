/*
 * Maps each sign-in failure case to the sentence shown to the user. A value outside the enum gives
 * an empty string.
 */
#include "auth/oauth_error.h"

QString OAuthError::description() const
{
    switch (m_case) {
    case Case::invalidAuthorizationURL:
        return QStringLiteral("Invalid authorization URL received from server");
    case Case::invalidCallback:
        return QStringLiteral("Invalid callback data received");
    case Case::stateMismatch:
        return QStringLiteral("Security validation failed - state mismatch");
    case Case::missingPKCEParameters:
        return QStringLiteral("Missing PKCE parameters for OAuth flow");
    case Case::userCancelled:
        return QStringLiteral("Sign in was cancelled");
    }
    return {};
}
