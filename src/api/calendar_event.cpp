/*
 * Reads a calendar event from one JSON object and writes it back under the same snake_case keys,
 * in the order of the jsonFields table. The id, title, platform and external flag use the required
 * accessors on both paths; every other key uses the optional ones, so a round trip keeps an absent
 * value absent.
 */
#include "api/calendar_event.h"

#include "api/json_writer.h"

CalendarEvent CalendarEvent::fromJson(const JsonReader &json)
{
    CalendarEvent event; // a fresh id before any key is read
    const JsonObjectReader object = json.object();
    event.eventId = object.get<QString>(QStringLiteral("event_id"));
    event.eventTitle = object.get<QString>(QStringLiteral("event_title"));
    event.eventDescription = object.getOptional<QString>(QStringLiteral("event_description"));
    event.startTimestampUtc = object.getOptional<QDateTime>(QStringLiteral("start_timestamp_utc"));
    event.endTimestampUtc = object.getOptional<QDateTime>(QStringLiteral("end_timestamp_utc"));
    event.meetingUrl = object.getOptional<QString>(QStringLiteral("meeting_url"));
    event.meetingId = object.getOptional<QString>(QStringLiteral("meeting_id"));
    // The attendee list is read as a whole, and each decoded CalendarAttendee is
    // default-constructed first, so each one gets its own fresh id.
    event.meetingAttendees = object.getOptional<QList<CalendarAttendee>>(QStringLiteral("meeting_attendees"));
    // The platform is required here even though the member defaults to other; that default only
    // covers a default-constructed event.
    event.meetingApp = object.get<MeetingPlatform>(QStringLiteral("meeting_app"));
    event.isExternalMeeting = object.get<bool>(QStringLiteral("is_external_meeting"));
    event.joinMeetingHref = object.getOptional<QString>(QStringLiteral("join_meeting_href"));
    return event;
}

QJsonObject CalendarEvent::toJson() const
{
    JsonObjectWriter object;
    // The in-memory id is never written, so a decoded and re-encoded event carries only backend
    // keys.
    object.set(QStringLiteral("event_id"), eventId);
    object.set(QStringLiteral("event_title"), eventTitle);
    object.setOptional(QStringLiteral("event_description"), eventDescription);
    object.setOptional(QStringLiteral("start_timestamp_utc"), startTimestampUtc);
    object.setOptional(QStringLiteral("end_timestamp_utc"), endTimestampUtc);
    object.setOptional(QStringLiteral("meeting_url"), meetingUrl);
    object.setOptional(QStringLiteral("meeting_id"), meetingId);
    object.setOptional(QStringLiteral("meeting_attendees"), meetingAttendees);
    object.set(QStringLiteral("meeting_app"), meetingApp);
    object.set(QStringLiteral("is_external_meeting"), isExternalMeeting);
    object.setOptional(QStringLiteral("join_meeting_href"), joinMeetingHref);
    return object.object();
}
