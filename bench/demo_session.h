#pragma once

#include "support/auth_fixture.h"
#include "support/local_backend.h"

#include <QString>

class RecordingUrlOpener;

// Signs a demo account of the local backend in through the stack's browser sign-in, the browser
// being the recording opener (its page is answered as a browser would). True once signed in.
bool signInDemoAccount(AuthenticationStack &stack, RecordingUrlOpener &browser,
                       const QString &email = QStringLiteral("alex.morgan@northwind-analytics.example"));

// The local backend, started, and the authentication stack on the test platform with the demo
// account signed in to it, the stack's clock set to the real time (the backend's sign-in expires
// by the real clock). Ends the program when the backend does not start or the sign-in fails.
struct SignedInDemoSession
{
    SignedInDemoSession();

    LocalBackend backend;
    AuthFixture auth;
};
