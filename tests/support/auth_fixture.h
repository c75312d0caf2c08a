#pragma once

#include "auth/authentication_stack.h"
#include "support/test_platform.h"

// The authentication stack of the app on the test platform, talking to the fake backend (or to
// the backend at `apiBaseURL`): f.manager, f.oauth, f.api and f.keychain over f.item, f.clock,
// f.delay and f.browser.
struct AuthFixture : TestPlatform, AuthenticationStack
{
    explicit AuthFixture(const QString &apiBaseURL = QString())
        : TestPlatform(apiBaseURL)
        , AuthenticationStack(network, baseURL, clock, delay, item)
    {
    }
};
