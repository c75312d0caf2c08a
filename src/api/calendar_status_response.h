#pragma once

#include "api/json_record.h"

// The answer of the calendar status call: whether the backend can read the calendar.
struct CalendarStatusResponse
{
    bool hasAccess = false;

    static constexpr auto jsonFields() { return std::tuple{jsonField("has_access", &CalendarStatusResponse::hasAccess)}; }
};
