#pragma once

#include "api/json_writer.h"
#include "api/manual_calendar_event_attendee.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// The body of the add-event call (Part 2.106); only written. Dates with the request date
// encoding of Part 2.104; absent optionals left out; the attendee list always written.
struct CreateManualCalendarEventBody
{
    QString eventTitle;                                  // "event_title"
    std::optional<QString> eventDescription;             // "event_description"
    std::optional<QDateTime> startTimestampUtc;          // "start_timestamp_utc"
    std::optional<QDateTime> endTimestampUtc;            // "end_timestamp_utc"
    QList<ManualCalendarEventAttendee> meetingAttendees; // "meeting_attendees" ([] when empty)

    QJsonObject toJson() const
    {
        JsonObjectWriter object;
        object.set(QStringLiteral("event_title"), eventTitle);
        object.setOptional(QStringLiteral("event_description"), eventDescription);
        object.setOptional(QStringLiteral("start_timestamp_utc"), startTimestampUtc);
        object.setOptional(QStringLiteral("end_timestamp_utc"), endTimestampUtc);
        object.set(QStringLiteral("meeting_attendees"), meetingAttendees);
        return object.object();
    }
};
