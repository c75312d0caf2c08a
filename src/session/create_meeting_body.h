/*
 * Maps a live meeting's metadata onto the JSON body of the meeting creation request, one field for
 * each metadata member, listed by jsonFields for serialisation through jsonField.
 */
#pragma once

#include "api/json_record.h"
#include "api/meeting_platform.h"
#include "session/live_meeting_metadata.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The body of POST "/meeting/live": the live meeting's metadata, keys in this order, absent
// optionals left out.
struct CreateMeetingBody
{
    std::optional<QString> calendarEventId;
    QDateTime startedDatetimeUtc;
    MeetingPlatform meetingApplication = MeetingPlatform::other;
    std::optional<QString> meetingTitleOrId;

    static CreateMeetingBody from(const LiveMeetingMetadata &metadata)
    {
        // Aggregate initialisation fills the members by position, so this order must match the
        // declaration order.
        return {metadata.calendarEventId, metadata.startedDateTimeUtc, metadata.meetingApplication,
                metadata.meetingTitleOrId};
    }

    // The tuple order sets the key order of the body, and the key strings are what the backend
    // receives.
    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("calendar_event_id", &CreateMeetingBody::calendarEventId),
            jsonField("started_datetime_utc", &CreateMeetingBody::startedDatetimeUtc),
            jsonField("meeting_application", &CreateMeetingBody::meetingApplication),
            jsonField("meeting_title_or_id", &CreateMeetingBody::meetingTitleOrId),
        };
    }
};
