/*
 * Returns the registered shared AuthorizationSource looked up through SharedInstance.
 */
#include "api/authorization_source.h"

#include "core/shared_instance.h"

AuthorizationSource *AuthorizationSource::shared()
{
    return SharedInstance<AuthorizationSource>::find();
}
