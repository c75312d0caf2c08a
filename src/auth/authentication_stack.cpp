/*
 * Builds the four services in declaration order, so each receives only services that already
 * exist. Each is then registered as shared, and the manager also as the authorisation source.
 */
#include "auth/authentication_stack.h"

AuthenticationStack::AuthenticationStack(QNetworkAccessManager &network, const QString &apiBaseURL,
                                         const Clock &clock, Delay &delay, KeychainItem &keychainItem)
    : keychain(keychainItem, clock)
    , api(network, apiBaseURL)
    , oauth(api, clock)
    , manager(keychain, api, oauth, clock, delay)
{
    m_registrations.add(keychain).add(api).add(oauth).add(manager).add<AuthorizationSource>(manager);
}
