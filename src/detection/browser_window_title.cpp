/*
 * Strips a browser's own name from the end of a window title, looked up by the application's
 * identifier.
 */
#include "detection/browser_window_title.h"

#include "platform/windows/bundle_identifiers.h"

#include <QHash>
#include <QStringList>

namespace BrowserWindowTitle {

namespace {

// The endings each browser writes, longest first where one ends another.
const QHash<QString, QStringList> &suffixes()
{
    // Built once on first use. Within each browser's list the longer ending comes first, so the
    // private-browsing ending is matched before the plain one it contains.
    static const QHash<QString, QStringList> table{
        {QString::fromLatin1(BundleIdentifiers::kChrome), {QStringLiteral(" - Google Chrome"), QStringLiteral(" - Chromium")}},
        {QString::fromLatin1(BundleIdentifiers::kFirefox),
         {QStringLiteral(" \u2014 Mozilla Firefox Private Browsing"), QStringLiteral(" - Mozilla Firefox Private Browsing"),
          QStringLiteral(" \u2014 Mozilla Firefox"), QStringLiteral(" - Mozilla Firefox")}},
        // Edge writes a zero-width space inside its name.
        {QString::fromLatin1(BundleIdentifiers::kEdge), {QStringLiteral(" - Microsoft\u200B Edge"), QStringLiteral(" - Microsoft Edge")}},
        {QString::fromLatin1(BundleIdentifiers::kBrave), {QStringLiteral(" - Brave")}},
    };
    return table;
}

} // namespace

QString withoutBrowserName(const QString &title, const QString &bundleIdentifier)
{
    // An unknown identifier yields an empty list, so the title comes back unchanged.
    for (const QString &suffix : suffixes().value(bundleIdentifier)) {
        // The size check keeps a title that is nothing but the ending; " - Brave" alone returns as
        // it is rather than as an empty string.
        if (title.endsWith(suffix) && title.size() > suffix.size())
            return title.chopped(suffix.size());
    }
    return title;
}

} // namespace BrowserWindowTitle
