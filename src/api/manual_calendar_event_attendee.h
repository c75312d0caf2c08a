/*
 * Describes the attendee's JSON through a field table: name is required and always written, and
 * email is left out when none.
 */
#pragma once

#include "api/json_record.h"

#include <QString>

#include <optional>

// One attendee of the add-event body; only written.
struct ManualCalendarEventAttendee
{
    QString name;
    std::optional<QString> email;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("name", &ManualCalendarEventAttendee::name),
            jsonField("email", &ManualCalendarEventAttendee::email),
        };
    }
};
