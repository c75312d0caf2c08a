#pragma once

#include <QString>

// Browsers on Linux end their window titles with their own name (" - Google Chrome",
// " — Mozilla Firefox", ...); the meeting side wants the page's title alone.
namespace BrowserWindowTitle {

// The title without the known browser's name at its end; unchanged for other applications, for
// titles without that ending, and where nothing would be left.
QString withoutBrowserName(const QString &title, const QString &bundleIdentifier);

} // namespace BrowserWindowTitle
