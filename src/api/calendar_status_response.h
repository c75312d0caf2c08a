#pragma once

#include "api/json_reader.h"

#include <QJsonObject>

// The answer of the calendar status call (Part 2.106): whether the backend can read the calendar.
struct CalendarStatusResponse
{
    bool hasAccess = false; // "has_access", required

    static CalendarStatusResponse fromJson(const JsonReader &json)
    {
        return {json.object().get<bool>(QStringLiteral("has_access"))};
    }
    QJsonObject toJson() const { return {{QStringLiteral("has_access"), hasAccess}}; }
};
