#pragma once

#include "auth/auth_api_service.h"
#include "auth/authentication_manager.h"
#include "auth/keychain_service.h"
#include "auth/oauth_service.h"
#include "core/shared_instance.h"

class Clock;
class Delay;
class KeychainItem;
class QNetworkAccessManager;

// The sign-in session's services, built together in their order: the store of the tokens in the
// keychain, the backend's authentication endpoints, the browser sign-in and the manager over
// them. While the stack lives, each is its class's shared instance and the manager is the request
// core's authorisation source. The app builds it inside AppServices; the tests through their
// fixture (tests/support/auth_fixture.h).
class AuthenticationStack
{
public:
    // None is owned; all must outlive the stack.
    AuthenticationStack(QNetworkAccessManager &network, const QString &apiBaseURL, const Clock &clock, Delay &delay,
                        KeychainItem &keychainItem);
    AuthenticationStack(const AuthenticationStack &) = delete;
    AuthenticationStack &operator=(const AuthenticationStack &) = delete;

    KeychainService keychain;
    AuthAPIService api;
    OAuthService oauth;
    AuthenticationManager manager;

private:
    SharedRegistrations m_registrations;
};
