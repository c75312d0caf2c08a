/*
 * Builds the single shared registry. Three static handler objects are filed under desktop bundle
 * identifiers, with both Teams identifiers pointing at one handler, and the three browser handlers
 * are listed in the order they are tried. handlerForWindow() consults the desktop map first and
 * falls back to the browser list only for the known browsers.
 */
#include "detection/meeting_app_registry.h"

#include "detection/meeting_app_handlers.h"
#include "platform/windows/bundle_identifiers.h"

#include <QSet>

MeetingAppRegistry::MeetingAppRegistry()
{
    // Function-local statics live until the program ends, so the raw pointers stored in the map
    // and the list never outlive their handlers.
    static const TeamsDesktopHandler teamsDesktop;
    static const ZoomDesktopHandler zoomDesktop;
    static const GoogleMeetHandler googleMeet;
    static const TeamsBrowserHandler teamsBrowser;
    static const ZoomBrowserHandler zoomBrowser;
    m_desktopHandlers.insert(QString::fromLatin1(BundleIdentifiers::kTeamsClassic), &teamsDesktop);
    m_desktopHandlers.insert(QString::fromLatin1(BundleIdentifiers::kTeams), &teamsDesktop);
    m_desktopHandlers.insert(QString::fromLatin1(BundleIdentifiers::kZoom), &zoomDesktop);
    m_browserHandlers = {&googleMeet, &teamsBrowser, &zoomBrowser};
}

const MeetingAppHandler *MeetingAppRegistry::handlerForWindow(const QString &title, const QString &bundleIdentifier) const
{
    // When a desktop application's own rule rejects the title, the search goes on. A desktop
    // bundle identifier is never a known browser, so such a window ends with no handler.
    if (const MeetingAppHandler *desktop = m_desktopHandlers.value(bundleIdentifier);
        desktop && desktop->matchesWindowTitle(title))
        return desktop;
    if (!isKnownBrowser(bundleIdentifier))
        return nullptr;
    for (const MeetingAppHandler *browser : m_browserHandlers) {
        if (browser->matchesWindowTitle(title))
            return browser;
    }
    return nullptr;
}

bool MeetingAppRegistry::isKnownBrowser(const QString &bundleIdentifier)
{
    static const QSet<QString> browsers{
        QString::fromLatin1(BundleIdentifiers::kSafari), QString::fromLatin1(BundleIdentifiers::kChrome),
        QString::fromLatin1(BundleIdentifiers::kFirefox), QString::fromLatin1(BundleIdentifiers::kEdge),
        QString::fromLatin1(BundleIdentifiers::kBrave),
    };
    return browsers.contains(bundleIdentifier);
}

const MeetingAppRegistry &MeetingAppRegistry::shared()
{
    // The registry is built on the first call; C++ guarantees that the initialization of a
    // function-local static happens once, even with concurrent callers.
    static const MeetingAppRegistry registry;
    return registry;
}
