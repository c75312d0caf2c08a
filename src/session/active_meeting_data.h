#pragma once

#include "api/calendar_event.h"
#include "api/meeting_platform.h"
#include "session/meeting_window_data.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

// How a tracked meeting came about.
enum class MeetingStartSource { windowDetected, calendarEvent, manual };

// The one meeting currently tracked by the active-meeting coordinator. A value: the coordinator
// changes a copy and publishes it whole.
struct ActiveMeetingData
{
    QUuid id;                                  // fixed; the key of its suppressed end detection
    MeetingStartSource source = MeetingStartSource::manual; // fixed
    MeetingPlatform meetingApp = MeetingPlatform::other;    // fixed, whatever is attached later
    std::optional<CalendarEvent> calendarEvent;
    std::optional<MeetingWindowData> window;
    QDateTime startTime;                       // fixed
    std::optional<QDateTime> endTime;          // never set: ending a meeting discards the record
    bool disableAutoEndDetection = false;      // while true the end detector leaves it alone
    bool hasSeenMeetingWindow = false;
    bool hasSeenCalendarEvent = false;

    // The record of each kind of start (a new id each time).
    static ActiveMeetingData windowStart(const MeetingWindowData &window, MeetingPlatform platform, const QDateTime &now);
    static ActiveMeetingData calendarStart(const CalendarEvent &event, const QDateTime &now);
    static ActiveMeetingData manualStart(const QDateTime &now);

    // Whether a meeting in this window must not end by itself: true for the web clients in
    // browsers, false for desktop applications and for windows no handler recognises.
    static bool disablesAutoEndDetection(const MeetingWindowData &window);
};
