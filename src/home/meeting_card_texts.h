#pragma once

#include "api/meeting_platform.h"

#include <QString>

// What the meeting cards write, apart from the dates.
namespace MeetingCardTexts {

// The symbol and the name (never localised) of the meeting application's chip.
struct AppChip
{
    QString symbol;
    QString name;
};
AppChip appChip(MeetingPlatform platform);

// A recorded meeting's title, "Untitled Meeting" when it is empty (blanks are a title).
QString recordedMeetingTitle(const QString &meetingTitle);

} // namespace MeetingCardTexts
