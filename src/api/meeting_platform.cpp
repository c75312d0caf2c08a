/*
 * Maps each MeetingPlatform to its raw text and lists every case in declaration order.
 */
#include "api/meeting_platform.h"

QString rawValue(MeetingPlatform platform)
{
    switch (platform) {
    case MeetingPlatform::googleMeet:
        return QStringLiteral("google_meet");
    case MeetingPlatform::zoom:
        return QStringLiteral("zoom");
    case MeetingPlatform::microsoftTeams:
        return QStringLiteral("microsoft_teams");
    case MeetingPlatform::other:
        return QStringLiteral("other");
    }
    // Reached only for a value outside the four enumerators; it gives an empty string.
    return QString();
}

template<>
QList<MeetingPlatform> allCases<MeetingPlatform>()
{
    return {MeetingPlatform::googleMeet, MeetingPlatform::zoom, MeetingPlatform::microsoftTeams, MeetingPlatform::other};
}
