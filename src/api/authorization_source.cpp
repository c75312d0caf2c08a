#include "api/authorization_source.h"

namespace {
AuthorizationSource *g_sharedSource = nullptr;
}

AuthorizationSource *AuthorizationSource::shared()
{
    return g_sharedSource;
}

void AuthorizationSource::setShared(AuthorizationSource *source)
{
    g_sharedSource = source;
}
