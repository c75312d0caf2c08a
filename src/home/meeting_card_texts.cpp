/*
 * Maps a meeting platform to the symbol and name of its chip, and gives a recorded meeting a
 * fallback title.
 */
#include "home/meeting_card_texts.h"

namespace MeetingCardTexts {

AppChip appChip(MeetingPlatform platform)
{
    switch (platform) {
    case MeetingPlatform::googleMeet:
        return {QStringLiteral("video.fill"), QStringLiteral("Google Meet")};
    case MeetingPlatform::zoom:
        return {QStringLiteral("video.fill"), QStringLiteral("Zoom")};
    case MeetingPlatform::microsoftTeams:
        return {QStringLiteral("person.2.fill"), QStringLiteral("Microsoft Teams")};
    case MeetingPlatform::other:
        // Any value without its own case, other included, leaves the switch and gets the generic
        // video symbol and "Other".
        break;
    }
    return {QStringLiteral("video.fill"), QStringLiteral("Other")};
}

QString recordedMeetingTitle(const QString &meetingTitle)
{
    return meetingTitle.isEmpty() ? QStringLiteral("Untitled Meeting") : meetingTitle;
}

} // namespace MeetingCardTexts
