/*
 * Builds the two error cases that carry text and turns every case into the sentence shown to the
 * user. Only oauthFailed and companyCreatedAfterAbort read the stored text; the other cases leave
 * it empty.
 */
#include "auth/authentication_error.h"

AuthenticationError AuthenticationError::oauthFailed(QString text)
{
    AuthenticationError error(Case::oauthFailed);
    error.m_text = std::move(text);
    return error;
}

AuthenticationError AuthenticationError::companyCreatedAfterAbort(QString companyName)
{
    AuthenticationError error(Case::companyCreatedAfterAbort);
    error.m_text = std::move(companyName);
    return error;
}

QString AuthenticationError::description() const
{
    switch (m_case) {
    case Case::oauthFailed:
        // The failure text follows a fixed prefix, so an empty text leaves just "Authentication
        // failed: ".
        return QStringLiteral("Authentication failed: ") + m_text;
    case Case::corruptedTokens:
        return QStringLiteral("Authentication data is corrupted. Please sign in again.");
    case Case::tokenVerificationFailed:
        return QStringLiteral("Unable to verify your authentication. Please sign in again.");
    case Case::noRefreshToken:
        return QStringLiteral("Session expired and cannot be renewed. Please sign in again.");
    case Case::refreshFailed:
        return QStringLiteral("Failed to renew your session. Please sign in again.");
    case Case::keychainStoreFailed:
        return QStringLiteral("Failed to securely store authentication data.");
    case Case::keychainUnavailable:
        return QStringLiteral("Your keychain is not available, so your saved sign-in could not be read. Unlock it and try again.");
    case Case::networkError:
        return QStringLiteral("Network error occurred during authentication.");
    case Case::companyCreatedAfterAbort:
        // The company's name replaces %1 inside quotation marks.
        return QStringLiteral("\"%1\" was created after you chose Abort. Signing in again opens it.").arg(m_text);
    }
    // Reached only for a value outside the enum's cases, which then gives an empty text.
    return {};
}
