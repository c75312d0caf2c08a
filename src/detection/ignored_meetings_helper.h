#pragma once

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QUuid>

#include <chrono>

class Clock;
struct MeetingWindowData;

// What the user said no to, for a while: a declined meeting-detected prompt holds back every
// window of that meeting application, a meeting the user ended holds back its window's
// application and title, a declined calendar prompt holds back the event. Also the meetings
// whose end detection is suspended. In memory only; emptied when detection stops. Used on the
// GUI thread only.
class IgnoredMeetingsHelper
{
public:
    static constexpr std::chrono::seconds kCalendarEventDismissalDuration{86'400};
    static constexpr std::chrono::seconds kWindowDetectionDismissalDuration{1'800};
    static constexpr std::chrono::seconds kUserEndedMeetingCooldown{3'600};

    explicit IgnoredMeetingsHelper(const Clock &clock);

    // Whether the window detector must pass the window by. An entry found expired (its expiry
    // now or past) is removed and holds nothing back.
    bool shouldIgnoreWindow(const MeetingWindowData &window);
    // Holds back every window of the handler that recognises this one for 1,800 seconds.
    void dismissWindow(const MeetingWindowData &window);
    // Holds back windows of this application with exactly this title for 3,600 seconds.
    void addUserEndedCooldown(const MeetingWindowData &window);

    // Whether the event's calendar prompt is held back; an expired entry is removed.
    bool isCalendarEventDismissed(const QString &eventId);
    // Holds back the event's calendar prompt for 86,400 seconds.
    void dismissCalendarEvent(const QString &eventId);

    // Meetings (by ActiveMeetingData::id) whose end detection is suspended.
    void suppressEndDetection(const QUuid &meetingId) { m_suppressedEndDetection.insert(meetingId); }
    void resumeEndDetection(const QUuid &meetingId) { m_suppressedEndDetection.remove(meetingId); }
    bool isEndDetectionSuppressed(const QUuid &meetingId) const { return m_suppressedEndDetection.contains(meetingId); }

    // Drops every dismissal, cooldown and suspension.
    void clearAll();

    // The key of a window dismissal: the display name of the handler that recognises the window,
    // or its bundle identifier when none does.
    static QString windowDismissalKey(const MeetingWindowData &window);
    // The key of a user-ended cooldown: "<bundle identifier>:<title>".
    static QString userEndedKey(const MeetingWindowData &window);

private:
    // True while the key's entry has not expired; removes it once it has.
    bool holdsBack(QHash<QString, QDateTime> &entries, const QString &key);

    const Clock &m_clock;
    QHash<QString, QDateTime> m_dismissedCalendarEvents;
    QHash<QString, QDateTime> m_dismissedWindowDetections;
    QHash<QString, QDateTime> m_userEndedMeetings;
    QSet<QUuid> m_suppressedEndDetection;
};
