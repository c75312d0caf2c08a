#include "api/meeting_prep_api_service.h"

QCoro::Task<MeetingPrepData> MeetingPrepAPIService::fetchMeetingPrep(QString calendarEventId)
{
    const QString segment = percentEncodedPathSegment(calendarEventId, QStringLiteral("/meeting-prep/") + calendarEventId);
    co_return co_await get<MeetingPrepData>(QStringLiteral("/meeting-prep/") + segment);
}
