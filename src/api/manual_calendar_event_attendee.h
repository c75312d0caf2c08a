#pragma once

#include "api/json_writer.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// One attendee of the add-event body (Part 2.106); only written.
struct ManualCalendarEventAttendee
{
    QString name;                 // "name", always written
    std::optional<QString> email; // "email", left out when absent

    QJsonObject toJson() const
    {
        JsonObjectWriter object;
        object.set(QStringLiteral("name"), name);
        object.setOptional(QStringLiteral("email"), email);
        return object.object();
    }
};
