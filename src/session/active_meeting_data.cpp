/*
 * Builds the tracked-meeting record for each kind of start, each with a fresh random id and the
 * given start time, and asks the window's app handler whether automatic end detection must be off.
 */
#include "session/active_meeting_data.h"

#include "detection/meeting_app_handler.h"
#include "detection/meeting_app_registry.h"

ActiveMeetingData ActiveMeetingData::windowStart(const MeetingWindowData &window, MeetingPlatform platform, const QDateTime &now)
{
    ActiveMeetingData meeting;
    meeting.id = QUuid::createUuid();
    meeting.source = MeetingStartSource::windowDetected;
    meeting.meetingApp = platform;
    meeting.window = window;
    meeting.startTime = now;
    meeting.disableAutoEndDetection = disablesAutoEndDetection(window);
    // A window start has seen its window but no calendar event.
    meeting.hasSeenMeetingWindow = true;
    return meeting;
}

ActiveMeetingData ActiveMeetingData::calendarStart(const CalendarEvent &event, const QDateTime &now)
{
    ActiveMeetingData meeting;
    meeting.id = QUuid::createUuid();
    meeting.source = MeetingStartSource::calendarEvent;
    meeting.meetingApp = event.meetingApp;
    meeting.calendarEvent = event;
    meeting.startTime = now;
    // Calendar and manual starts always turn end detection off; only a window start takes the flag
    // from its window.
    meeting.disableAutoEndDetection = true;
    meeting.hasSeenCalendarEvent = true;
    return meeting;
}

ActiveMeetingData ActiveMeetingData::manualStart(const QDateTime &now)
{
    ActiveMeetingData meeting;
    meeting.id = QUuid::createUuid();
    meeting.source = MeetingStartSource::manual;
    meeting.meetingApp = MeetingPlatform::other;
    meeting.startTime = now;
    meeting.disableAutoEndDetection = true;
    return meeting;
}

bool ActiveMeetingData::disablesAutoEndDetection(const MeetingWindowData &window)
{
    // A window no handler recognises yields a null handler and so false.
    const MeetingAppHandler *handler = MeetingAppRegistry::shared().handlerForWindow(window.title, window.bundleID);
    return handler && handler->isBrowserBased();
}
