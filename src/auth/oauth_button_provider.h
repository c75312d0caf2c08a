#pragma once

#include "auth/oauth_provider.h"

// The provider of a sign-in button: the provider the browser sign-in runs with.
using OAuthButtonProvider = OAuthProvider;
