#pragma once

#include "core/bundle_identifier.h"

#include <QString>

// Who this application is: its identifier (kBundleIdentifier) and its version text.
namespace AppIdentity {

// The application's short version text ("1.0.0"), or "unknown" when the build carries none.
QString shortVersion();

} // namespace AppIdentity
