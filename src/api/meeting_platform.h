#pragma once

#include "api/raw_value_enum.h"

#include <QString>

// The meeting application (Part 0.4): of calendar events, live meetings and stored meetings.
// Read and written as its raw text; any other text fails the decoding (no fallback to `other`).
enum class MeetingPlatform {
    googleMeet,     // "google_meet"
    zoom,           // "zoom"
    microsoftTeams, // "microsoft_teams"
    other,          // "other"
};

QString rawValue(MeetingPlatform platform);
template<>
QList<MeetingPlatform> allCases<MeetingPlatform>();
