/*
 * Title rules for the five meeting handlers. The browser and Zoom rules lower-case the title and
 * search it for any of a few substrings; the Zoom rules first rule out a host's meeting that has
 * not begun. The Teams desktop rule works on the title exactly as given and answers only when the
 * app's language is English.
 */
#include "detection/meeting_app_handlers.h"

#include "detection/system_language_service.h"

#include <QSet>
#include <QStringList>

namespace {

// The search is case-sensitive, so every pattern passed in must already be lower-case to match the
// lower-cased title.
bool containsAny(const QString &lowered, std::initializer_list<QStringView> patterns)
{
    for (QStringView pattern : patterns) {
        if (lowered.contains(pattern))
            return true;
    }
    return false;
}

// "The host's Zoom Meeting" names a meeting that has not begun.
const QStringView kHostsZoomMeeting = u"'s zoom meeting";

// Window names of the Teams desktop application that are not meetings.
const QSet<QString> &teamsNonMeetingTitles()
{
    static const QSet<QString> titles{
        QStringLiteral("Activity"), QStringLiteral("Chat"),  QStringLiteral("Teams"),    QStringLiteral("Calendar"),
        QStringLiteral("Calls"),    QStringLiteral("Files"), QStringLiteral("Apps"),     QStringLiteral("Help"),
        QStringLiteral("Settings"), QStringLiteral("Meet App"), QStringLiteral("People"),
    };
    return titles;
}

} // namespace

bool GoogleMeetHandler::matchesWindowTitle(const QString &title) const
{
    return containsAny(title.toLower(), {u"meet \u2013", u"meet -"});
}

bool TeamsBrowserHandler::matchesWindowTitle(const QString &title) const
{
    return containsAny(title.toLower(), {u"microsoft teams meeting |", QStringView(kWebHost)});
}

bool TeamsDesktopHandler::matchesWindowTitle(const QString &title) const
{
    static const QString suffix = QStringLiteral(" | Microsoft Teams");
    static const QString separator = QStringLiteral(" | ");
    // The view names and the suffix are English words, so any other language code returns false
    // before the title is read.
    if (SystemLanguageService::currentLanguageCode() != QLatin1String("en"))
        return false;
    if (!title.endsWith(suffix))
        return false;
    // remove() takes out every occurrence of the suffix, not only the trailing one. For example,
    // "Weekly sync | Microsoft Teams" becomes "Weekly sync".
    const QString name = QString(title).remove(suffix);
    if (name.isEmpty() || name.startsWith(QLatin1String("Chat |")))
        return false;
    if (name.contains(separator)) {
        const QStringList parts = name.split(separator);
        // A name made of the same two halves, such as "General | General", is rejected. A name
        // that splits into three or more parts passes this test.
        if (parts.size() == 2 && parts.at(0) == parts.at(1))
            return false;
    }
    // The comparison is exact and case-sensitive: "Chat" is rejected, while "chat" or "Chat "
    // would count as a meeting.
    return !teamsNonMeetingTitles().contains(name);
}

bool ZoomDesktopHandler::matchesWindowTitle(const QString &title) const
{
    const QString lowered = title.toLower();
    // This test must come first, because "'s zoom meeting" also contains "zoom meeting", which the
    // accepting list below would match.
    if (lowered.contains(kHostsZoomMeeting))
        return false;
    // "zoom share" also covers the sharing status bar ("zoom share statusbar window").
    return containsAny(lowered, {u"zoom meeting", u"zoom webinar", u"zoom share"});
}

bool ZoomBrowserHandler::matchesWindowTitle(const QString &title) const
{
    const QString lowered = title.toLower();
    if (lowered.contains(kHostsZoomMeeting))
        return false;
    return containsAny(lowered, {u"zoom meeting", u"zoom webinar", QStringView(kWebDomain)});
}
