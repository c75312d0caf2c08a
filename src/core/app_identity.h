#pragma once

#include <QString>

// Who this application is: the identifier its keychain item, desktop entry and local socket
// derive from, and its version text.
namespace AppIdentity {

inline constexpr char kBundleIdentifier[] = "com.verbalo.macos-meeting-app";

// The application's short version text ("1.0.0"), or "unknown" when the build carries none.
QString shortVersion();

} // namespace AppIdentity
