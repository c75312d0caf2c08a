#pragma once

// The identifier this application's keychain item, desktop entry and local socket derive from.
// Plain C++: the small program that starts Verbalo reads it too.
namespace AppIdentity {

inline constexpr char kBundleIdentifier[] = "com.verbalo.macos-meeting-app";

} // namespace AppIdentity
