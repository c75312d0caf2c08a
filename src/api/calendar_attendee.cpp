/*
 * Turns one attendee object into a CalendarAttendee and back; both keys are read and written only
 * when present, and the in-memory id never reaches JSON.
 */
#include "api/calendar_attendee.h"

#include "api/json_writer.h"

CalendarAttendee CalendarAttendee::fromJson(const JsonReader &json)
{
    // Default construction gives each decoded attendee a new id.
    CalendarAttendee attendee;
    const JsonObjectReader object = json.object();
    attendee.email = object.getOptional<QString>(QStringLiteral("email"));
    attendee.displayName = object.getOptional<QString>(QStringLiteral("display_name"));
    return attendee;
}

QJsonObject CalendarAttendee::toJson() const
{
    JsonObjectWriter object;
    object.setOptional(QStringLiteral("email"), email);
    object.setOptional(QStringLiteral("display_name"), displayName);
    return object.object();
}
