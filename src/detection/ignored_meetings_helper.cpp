/*
 * Keeps three kinds of timed hold-back, each a hash from a key to an expiry instant set to the
 * clock's now plus a fixed number of seconds, and reads all three through holdsBack(), which
 * removes an entry the first time it is found expired. A window check looks first at the
 * application-wide dismissal, keyed by the recognising handler's display name, and then at the
 * user-ended cooldown for the exact bundle identifier and title. End-detection suspensions are
 * kept in a plain set with no expiry, and clearAll() empties them along with the three hashes.
 */
#include "detection/ignored_meetings_helper.h"

#include "app/diagnostics.h"
#include "detection/meeting_app_handler.h"
#include "detection/meeting_app_registry.h"
#include "platform/clock/clock.h"
#include "session/meeting_window_data.h"

namespace {

// A date as the diagnostics write it: "2027-01-15 08:00:00 +0000".
QString dateText(const QDateTime &date)
{
    // The instant is converted to UTC before formatting, so the literal "+0000" suffix always
    // matches the time it follows.
    return date.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
}

} // namespace

IgnoredMeetingsHelper::IgnoredMeetingsHelper(const Clock &clock)
    : m_clock(clock)
{
}

QString IgnoredMeetingsHelper::windowDismissalKey(const MeetingWindowData &window)
{
    const MeetingAppHandler *handler = MeetingAppRegistry::shared().handlerForWindow(window.title, window.bundleID);
    // Dismissals are shared by everything one handler recognises. A declined Zoom web-client
    // window is stored under "Zoom (Browser)" and holds back matching windows in any known
    // browser, but not the desktop client, which is stored under "Zoom". A window that no handler
    // recognises falls back to its own bundle identifier.
    return handler ? handler->displayName() : window.bundleID;
}

QString IgnoredMeetingsHelper::userEndedKey(const MeetingWindowData &window)
{
    return window.bundleID + QLatin1Char(':') + window.title;
}

bool IgnoredMeetingsHelper::holdsBack(QHash<QString, QDateTime> &entries, const QString &key)
{
    const auto entry = entries.constFind(key);
    if (entry == entries.constEnd())
        return false;
    // The test is strict, so an entry whose expiry equals now already counts as expired.
    if (m_clock.now() < *entry)
        return true;
    // Removal happens lazily here, when an entry is looked up after it has expired; entries that
    // are never looked up again stay until clearAll().
    entries.erase(entry);
    return false;
}

bool IgnoredMeetingsHelper::shouldIgnoreWindow(const MeetingWindowData &window)
{
    // A hit on the application-wide dismissal returns at once, so the cooldown lookup and its
    // diagnostics are skipped.
    if (holdsBack(m_dismissedWindowDetections, windowDismissalKey(window)))
        return true;
    const QString key = userEndedKey(window);
    Diagnostics::print(QStringLiteral("🔄 IgnoredMeetingsHelper: Checking user-ended meetings cooldown for ") + key);
    const auto cooldown = m_userEndedMeetings.constFind(key);
    if (cooldown == m_userEndedMeetings.constEnd())
        return false;
    Diagnostics::print(QStringLiteral("🔄 IgnoredMeetingsHelper: User-ended meeting cooldown found for ") + key
                       + QStringLiteral(" - expires at ") + dateText(*cooldown));
    // The entry was already found above; this second lookup exists only to apply the expiry test
    // and remove the entry when it has expired.
    return holdsBack(m_userEndedMeetings, key);
}

void IgnoredMeetingsHelper::dismissWindow(const MeetingWindowData &window)
{
    // Inserting again for the same key replaces the old expiry, so each new dismissal restarts the
    // full 1,800 seconds.
    m_dismissedWindowDetections.insert(windowDismissalKey(window), m_clock.now().addSecs(kWindowDetectionDismissalDuration.count()));
}

void IgnoredMeetingsHelper::addUserEndedCooldown(const MeetingWindowData &window)
{
    const QString key = userEndedKey(window);
    const QDateTime expiry = m_clock.now().addSecs(kUserEndedMeetingCooldown.count());
    Diagnostics::print(QStringLiteral("🔄 IgnoredMeetingsHelper: Adding user-ended meeting cooldown for ") + key
                       + QStringLiteral(" - expires at ") + dateText(expiry));
    m_userEndedMeetings.insert(key, expiry);
}

bool IgnoredMeetingsHelper::isCalendarEventDismissed(const QString &eventId)
{
    return holdsBack(m_dismissedCalendarEvents, eventId);
}

void IgnoredMeetingsHelper::dismissCalendarEvent(const QString &eventId)
{
    m_dismissedCalendarEvents.insert(eventId, m_clock.now().addSecs(kCalendarEventDismissalDuration.count()));
}

void IgnoredMeetingsHelper::clearAll()
{
    m_dismissedCalendarEvents.clear();
    m_dismissedWindowDetections.clear();
    m_userEndedMeetings.clear();
    m_suppressedEndDetection.clear();
}
