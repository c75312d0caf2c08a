#pragma once

#include "api/calendar_attendee.h"
#include "api/json_reader.h"
#include "api/meeting_platform.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>

// An event of the user's calendar as the backend reports it (Part 2.106). `eventId` is the
// identity that outlives a reply; `id` is made afresh at every decoding. No equality.
struct CalendarEvent
{
    QUuid id = QUuid::createUuid();                         // in memory only, never in JSON
    QString eventId;                                        // "event_id", required
    QString eventTitle;                                     // "event_title", required
    std::optional<QString> eventDescription;                // "event_description"
    std::optional<QDateTime> startTimestampUtc;             // "start_timestamp_utc"
    std::optional<QDateTime> endTimestampUtc;               // "end_timestamp_utc"
    std::optional<QString> meetingUrl;                      // "meeting_url"
    std::optional<QString> meetingId;                       // "meeting_id"
    std::optional<QList<CalendarAttendee>> meetingAttendees; // "meeting_attendees" ([] and none stay distinct)
    MeetingPlatform meetingApp = MeetingPlatform::other;    // "meeting_app", required
    bool isExternalMeeting = false;                         // "is_external_meeting", required
    std::optional<QString> joinMeetingHref;                 // "join_meeting_href"

    static CalendarEvent fromJson(const JsonReader &json);
    // Present keys only, `id` never written (only as part of a record that carries an event).
    QJsonObject toJson() const;
};

Q_DECLARE_METATYPE(CalendarEvent)
