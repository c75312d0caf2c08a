/*
 * Maps an X11 window's class and instance names onto application identifiers through a fixed table
 * keyed by lower-case names, and builds an identifier from the class for any window the table does
 * not know.
 */
#include "platform/windows/bundle_identifiers.h"

#include <QHash>

namespace BundleIdentifiers {

namespace {

const QHash<QString, Application> &knownClasses()
{
    // Built once on first use. Chromium shares Chrome's identifier, and several Teams clients
    // share kTeams.
    static const QHash<QString, Application> table{
        {QStringLiteral("google-chrome"), {QString::fromLatin1(kChrome), QStringLiteral("Google Chrome")}},
        {QStringLiteral("chromium"), {QString::fromLatin1(kChrome), QStringLiteral("Chromium")}},
        {QStringLiteral("chromium-browser"), {QString::fromLatin1(kChrome), QStringLiteral("Chromium")}},
        {QStringLiteral("firefox"), {QString::fromLatin1(kFirefox), QStringLiteral("Firefox")}},
        {QStringLiteral("firefox-esr"), {QString::fromLatin1(kFirefox), QStringLiteral("Firefox ESR")}},
        {QStringLiteral("microsoft-edge"), {QString::fromLatin1(kEdge), QStringLiteral("Microsoft Edge")}},
        {QStringLiteral("brave-browser"), {QString::fromLatin1(kBrave), QStringLiteral("Brave")}},
        {QStringLiteral("zoom"), {QString::fromLatin1(kZoom), QStringLiteral("Zoom")}},
        {QStringLiteral("teams"), {QString::fromLatin1(kTeams), QStringLiteral("Microsoft Teams")}},
        {QStringLiteral("teams-for-linux"), {QString::fromLatin1(kTeams), QStringLiteral("Microsoft Teams")}},
        {QStringLiteral("microsoft teams - preview"), {QString::fromLatin1(kTeams), QStringLiteral("Microsoft Teams")}},
    };
    return table;
}

} // namespace

Application forWindowClass(const QString &instance, const QString &className)
{
    const QString klass = className.trimmed();
    const QString name = instance.trimmed();
    // The class is tried first, then the instance: instance "Navigator" with class "firefox" finds
    // Firefox by its class.
    for (const QString &key : {klass.toLower(), name.toLower()}) {
        if (const auto known = knownClasses().constFind(key); known != knownClasses().constEnd())
            return *known;
    }
    // An unknown window with class " MyApp " gets identifier "x11.wmclass.myapp" and name "MyApp".
    // With both names empty, the identifier is the bare prefix and the name is empty.
    const QString shown = klass.isEmpty() ? name : klass;
    return {QString::fromLatin1(kUnknownPrefix) + shown.toLower(), shown};
}

} // namespace BundleIdentifiers
