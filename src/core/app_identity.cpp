/*
 * Returns the version given at build time, or "unknown" when the build defines none.
 */
#include "core/app_identity.h"

QString AppIdentity::shortVersion()
{
#ifdef VERBALO_VERSION
    return QStringLiteral(VERBALO_VERSION);
#else
    return QStringLiteral("unknown");
#endif
}
