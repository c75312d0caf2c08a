#pragma once

#include "api/meeting_platform.h"

#include <QDateTime>
#include <QString>

#include <optional>

// What a live meeting is at its start; fixed once made. Becomes the body of its creation on the
// backend.
struct LiveMeetingMetadata
{
    std::optional<QString> calendarEventId; // the backend's "event_id" of the meeting's event
    QDateTime startedDateTimeUtc;
    MeetingPlatform meetingApplication = MeetingPlatform::other;
    std::optional<QString> meetingTitleOrId;
};
