#pragma once

#include <QString>

// The identifiers by which the meeting side knows applications, and how an X11 window's class
// (WM_CLASS: instance and class name) maps onto them.
namespace BundleIdentifiers {

inline constexpr auto kChrome = "com.google.Chrome";
inline constexpr auto kFirefox = "org.mozilla.firefox";
inline constexpr auto kEdge = "com.microsoft.edgemac";
inline constexpr auto kBrave = "com.brave.Browser";
inline constexpr auto kSafari = "com.apple.Safari";
inline constexpr auto kZoom = "us.zoom.xos";
inline constexpr auto kTeams = "com.microsoft.teams2";
inline constexpr auto kTeamsClassic = "com.microsoft.teams";
// Prefix of the identifier of an application the table does not know.
inline constexpr auto kUnknownPrefix = "x11.wmclass.";

struct Application
{
    QString bundleIdentifier;
    QString name;
};

// The table's application for the class name or else the instance name (trimmed, any letter
// case): Chrome and Chromium, Firefox and Firefox ESR, Edge, Brave, Zoom and the Teams clients.
// Any other window class gets "x11.wmclass." and its lower-cased class name (the instance name
// when the class is empty), named by its class name: an identifier that no meeting rule knows.
Application forWindowClass(const QString &instance, const QString &className);

} // namespace BundleIdentifiers
