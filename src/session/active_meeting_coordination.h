#pragma once

#include "api/calendar_event.h"
#include "api/meeting_platform.h"
#include "session/active_meeting_data.h"
#include "session/meeting_window_data.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

// What meeting detection and the main window's start control ask of the active-meeting
// coordinator. No operation fails or reports back: the outcome shows in currentMeeting().
// Starts change nothing while a meeting is tracked; attaching needs one.
class ActiveMeetingCoordination
{
public:
    virtual ~ActiveMeetingCoordination() = default;

    virtual const std::optional<ActiveMeetingData> &currentMeeting() const = 0;

    virtual QCoro::Task<void> startMeetingFromWindow(MeetingWindowData window, MeetingPlatform platform) = 0;
    virtual QCoro::Task<void> startMeetingFromCalendarEvent(CalendarEvent event) = 0;
    virtual QCoro::Task<void> startManualMeeting(QString title) = 0;
    virtual QCoro::Task<void> attachWindow(MeetingWindowData window) = 0;
    virtual QCoro::Task<void> attachCalendarEvent(CalendarEvent event) = 0;
};
