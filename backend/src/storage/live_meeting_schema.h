#pragma once

#include <span>

// The table of live meetings (their state and when their notes are due): one upgrade step of the
// database's schema.
class LiveMeetingSchema
{
public:
    static std::span<const char *const> statements();
};
