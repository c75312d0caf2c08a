#pragma once

#include "api/json_reader.h"

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One attendee of a calendar event (Part 2.106). Any JSON object decodes (both keys optional).
struct CalendarAttendee
{
    QUuid id = QUuid::createUuid();     // in memory only: fresh at each decoding, never in JSON
    std::optional<QString> email;       // "email"
    std::optional<QString> displayName; // "display_name"

    static CalendarAttendee fromJson(const JsonReader &json);
    QJsonObject toJson() const;
};
