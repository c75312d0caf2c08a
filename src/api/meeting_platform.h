#pragma once

#include "api/raw_value_enum.h"

// The meeting application: of calendar events, live meetings and stored meetings.
// Read and written as its raw text; any other text fails the decoding (no fallback to `other`).
enum class MeetingPlatform { googleMeet, zoom, microsoftTeams, other };

constexpr auto rawValues(MeetingPlatform)
{
    return rawValueTable<MeetingPlatform>({
        {MeetingPlatform::googleMeet, "google_meet"},
        {MeetingPlatform::zoom, "zoom"},
        {MeetingPlatform::microsoftTeams, "microsoft_teams"},
        {MeetingPlatform::other, "other"},
    });
}
