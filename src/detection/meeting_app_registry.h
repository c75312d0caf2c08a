#pragma once

#include <QHash>
#include <QList>
#include <QString>

class MeetingAppHandler;

// Which handler may judge a window of which application, and in which order. Fixed once made;
// safe to read from any thread.
class MeetingAppRegistry
{
public:
    // The desktop handlers under their bundle identifiers, then the browser handlers in order.
    MeetingAppRegistry();

    // The desktop application's own handler when its rule accepts the title; otherwise, for the
    // five known browsers only, the first browser handler whose rule does (Google Meet, then
    // Microsoft Teams, then Zoom). None when nothing recognises the window.
    const MeetingAppHandler *handlerForWindow(const QString &title, const QString &bundleIdentifier) const;

    // The bundle identifiers of the browsers whose windows the web rules judge (exact match).
    static bool isKnownBrowser(const QString &bundleIdentifier);

    static const MeetingAppRegistry &shared();

private:
    QHash<QString, const MeetingAppHandler *> m_desktopHandlers;
    QList<const MeetingAppHandler *> m_browserHandlers;
};
