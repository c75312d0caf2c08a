#include "api/meetings_api_service.h"

MeetingsAPIService &MeetingsAPIService::shared()
{
    // Made on first use and kept for the whole process (never destroyed: its network manager must
    // not outlive the application object at exit).
    static MeetingsAPIService *instance = new MeetingsAPIService();
    return *instance;
}

QCoro::Task<QList<Meeting>> MeetingsAPIService::fetchUserMeetings(int limit, int offset)
{
    co_return co_await get<QList<Meeting>>(QStringLiteral("/meeting/user?limit=") + QString::number(limit)
                                           + QStringLiteral("&offset=") + QString::number(offset));
}

QCoro::Task<QList<PreviousMeetingNote>> MeetingsAPIService::fetchPreviousMeetings(QString companyDomain)
{
    const QString encoded = percentEncoded(companyDomain, QStringLiteral("Invalid company domain: ") + companyDomain);
    co_return co_await get<QList<PreviousMeetingNote>>(
        QStringLiteral("/meeting/previous-meetings-with-customer?company_domain=") + encoded);
}

QCoro::Task<Meeting> MeetingsAPIService::fetchMeeting(QString meetingId)
{
    const QString segment = percentEncodedPathSegment(meetingId, QStringLiteral("/meeting/") + meetingId);
    co_return co_await get<Meeting>(QStringLiteral("/meeting/") + segment);
}
