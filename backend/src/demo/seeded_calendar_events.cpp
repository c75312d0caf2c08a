/*
 * Turns the wire JSON of a seeded meeting's calendar event back into a calendar event record and
 * stores it under the meeting's owner and company, so the event can be found later like any other
 * calendar entry. Text fields that are missing or not strings become absent optionals, and
 * unreadable timestamps become 0.
 */
#include "demo/seeded_calendar_events.h"

#include "calendar/calendar_event_record.h"
#include "calendar/calendar_store.h"
#include "wire/wire_format.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

// Only a string value yields text. A missing key, a null or a number gives nullopt, so an absent
// description stays absent rather than empty.
std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// A missing value, or one WireFormat cannot parse, gives 0 rather than failing the seed.
qint64 timestamp(const QJsonObject &object, const QString &key)
{
    return WireFormat::parseTimestamp(object.value(key).toString()).value_or(0);
}

} // namespace

namespace SeededCalendarEvents {

void keep(const CalendarStore &calendars, const MeetingStore::NewMeeting &meeting)
{
    // Meetings seeded without a calendar event add nothing to the calendar.
    if (!meeting.calendarEvent)
        return;
    const QJsonObject &wire = *meeting.calendarEvent;
    CalendarEventRecord event;
    // Identifier, title and application are read with toString, so a missing key leaves them as
    // empty text instead of absent.
    event.eventId = wire.value(QStringLiteral("event_id")).toString();
    event.title = wire.value(QStringLiteral("event_title")).toString();
    event.description = optionalText(wire, QStringLiteral("event_description"));
    event.startMs = timestamp(wire, QStringLiteral("start_timestamp_utc"));
    event.endMs = timestamp(wire, QStringLiteral("end_timestamp_utc"));
    event.meetingUrl = optionalText(wire, QStringLiteral("meeting_url"));
    event.meetingId = optionalText(wire, QStringLiteral("meeting_id"));
    event.application = wire.value(QStringLiteral("meeting_app")).toString();
    event.joinHref = optionalText(wire, QStringLiteral("join_meeting_href"));
    // Attendees are converted by the record's own parser from the same array DemoCalendarEvent
    // writes.
    event.attendees = CalendarEventRecord::attendeesFromJson(wire.value(QStringLiteral("meeting_attendees")).toArray());
    calendars.add(meeting.userId, meeting.companyId, event);
}

} // namespace SeededCalendarEvents
