#pragma once

#include <QString>

class AuthenticationStack;
class RecordingUrlOpener;

// Signs a demo account of the local backend in through the stack's browser sign-in, the browser
// being the recording opener (its page is answered as a browser would). True once signed in.
bool signInDemoAccount(AuthenticationStack &stack, RecordingUrlOpener &browser,
                       const QString &email = QStringLiteral("alex.morgan@northwind-analytics.example"));
