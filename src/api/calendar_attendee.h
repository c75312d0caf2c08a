#pragma once

#include "api/json_record.h"

#include <QString>
#include <QUuid>

#include <optional>

// One attendee of a calendar event. Any JSON object decodes (both keys optional).
struct CalendarAttendee
{
    QUuid id = QUuid::createUuid(); // in memory only: fresh at each decoding, never in JSON
    std::optional<QString> email;
    std::optional<QString> displayName;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("email", &CalendarAttendee::email),
            jsonField("display_name", &CalendarAttendee::displayName),
        };
    }
};
