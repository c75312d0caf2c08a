#include "api/meeting_prep_api_service.h"

MeetingPrepAPIService &MeetingPrepAPIService::shared()
{
    // Made on first use and kept for the whole process (never destroyed: its network manager must
    // not outlive the application object at exit).
    static MeetingPrepAPIService *instance = new MeetingPrepAPIService();
    return *instance;
}

QCoro::Task<MeetingPrepData> MeetingPrepAPIService::fetchMeetingPrep(QString calendarEventId)
{
    const QString segment = percentEncodedPathSegment(calendarEventId, QStringLiteral("/meeting-prep/") + calendarEventId);
    co_return co_await get<MeetingPrepData>(QStringLiteral("/meeting-prep/") + segment);
}
