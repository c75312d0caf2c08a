#pragma once

#include "auth/pkce_parameters.h"

// Makes the PKCE values of a sign-in: a 43-character base64url verifier from 32 secure random
// bytes and its S256 challenge.
class PKCEService
{
public:
    static constexpr int kVerifierBytes = 32;

    // Throws SecureRandomError when the system's random source fails: a sign-in never goes on
    // with a weak verifier.
    static QString generateCodeVerifier();
    static QString generateCodeChallenge(const QString &verifier);
    static PKCEParameters generateParameters();
};
