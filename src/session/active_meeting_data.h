#pragma once

#include "api/meeting_platform.h"

#include <QDateTime>
#include <QUuid>

// How a tracked meeting came about.
enum class MeetingStartSource { windowDetected, calendarEvent, manual };

// The one meeting currently tracked by the active-meeting coordinator.
struct ActiveMeetingData
{
    QUuid id;
    MeetingStartSource source = MeetingStartSource::manual;
    MeetingPlatform meetingApp = MeetingPlatform::other;
    QDateTime startTime;
    bool disableAutoEndDetection = false;
};
