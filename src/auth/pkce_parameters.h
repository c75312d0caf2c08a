#pragma once

#include <QString>

// The PKCE values of one browser sign-in.
struct PKCEParameters
{
    QString codeVerifier;
    QString codeChallenge;
    QString codeChallengeMethod;
};
