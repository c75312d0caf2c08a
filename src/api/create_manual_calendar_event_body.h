#pragma once

#include "api/json_record.h"
#include "api/manual_calendar_event_attendee.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The body of the add-event call; only written. Dates with the request date
// encoding; absent optionals left out; the attendee list always written ([] when empty).
struct CreateManualCalendarEventBody
{
    QString eventTitle;
    std::optional<QString> eventDescription;
    std::optional<QDateTime> startTimestampUtc;
    std::optional<QDateTime> endTimestampUtc;
    QList<ManualCalendarEventAttendee> meetingAttendees;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("event_title", &CreateManualCalendarEventBody::eventTitle),
            jsonField("event_description", &CreateManualCalendarEventBody::eventDescription),
            jsonField("start_timestamp_utc", &CreateManualCalendarEventBody::startTimestampUtc),
            jsonField("end_timestamp_utc", &CreateManualCalendarEventBody::endTimestampUtc),
            jsonField("meeting_attendees", &CreateManualCalendarEventBody::meetingAttendees),
        };
    }
};
