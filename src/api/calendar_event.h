#pragma once

#include "api/calendar_attendee.h"
#include "api/json_record.h"
#include "api/meeting_platform.h"

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// An event of the user's calendar as the backend reports it. `eventId` is the
// identity that outlives a reply; `id` is made afresh at every decoding and never written.
// No equality.
struct CalendarEvent
{
    QUuid id = QUuid::createUuid(); // in memory only
    QString eventId;
    QString eventTitle;
    std::optional<QString> eventDescription;
    std::optional<QDateTime> startTimestampUtc;
    std::optional<QDateTime> endTimestampUtc;
    std::optional<QString> meetingUrl;
    std::optional<QString> meetingId;
    std::optional<QList<CalendarAttendee>> meetingAttendees; // [] and none stay distinct
    MeetingPlatform meetingApp = MeetingPlatform::other;
    bool isExternalMeeting = false;
    std::optional<QString> joinMeetingHref;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("event_id", &CalendarEvent::eventId),
            jsonField("event_title", &CalendarEvent::eventTitle),
            jsonField("event_description", &CalendarEvent::eventDescription),
            jsonField("start_timestamp_utc", &CalendarEvent::startTimestampUtc),
            jsonField("end_timestamp_utc", &CalendarEvent::endTimestampUtc),
            jsonField("meeting_url", &CalendarEvent::meetingUrl),
            jsonField("meeting_id", &CalendarEvent::meetingId),
            jsonField("meeting_attendees", &CalendarEvent::meetingAttendees),
            jsonField("meeting_app", &CalendarEvent::meetingApp),
            jsonField("is_external_meeting", &CalendarEvent::isExternalMeeting),
            jsonField("join_meeting_href", &CalendarEvent::joinMeetingHref),
        };
    }
};

Q_DECLARE_METATYPE(CalendarEvent)
