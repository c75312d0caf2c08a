#pragma once

#include <span>

// The tables of the calendar, meeting preparation and onboarding: one upgrade step of the
// database's schema.
class CalendarPrepSchema
{
public:
    static std::span<const char *const> statements();
};
