/*
 * Builds the three meeting request paths and passes each to the inherited typed get, which returns
 * the reply as the requested type. shared() hands out the single instance held by SharedInstance.
 * Caller-supplied texts are percent-encoded before they join a path, while the integer page bounds
 * are written with QString::number.
 */
#include "api/meetings_api_service.h"

#include "core/shared_instance.h"

MeetingsAPIService &MeetingsAPIService::shared()
{
    return SharedInstance<MeetingsAPIService>::get();
}

QCoro::Task<QList<Meeting>> MeetingsAPIService::fetchUserMeetings(int limit, int offset)
{
    // For example, limit 20 and offset 40 give "/meeting/user?limit=20&offset=40"; digits need no
    // encoding.
    co_return co_await get<QList<Meeting>>(QStringLiteral("/meeting/user?limit=") + QString::number(limit)
                                           + QStringLiteral("&offset=") + QString::number(offset));
}

QCoro::Task<QList<PreviousMeetingNote>> MeetingsAPIService::fetchPreviousMeetings(QString companyDomain)
{
    // The second argument is a message built from the raw, unencoded domain.
    const QString encoded = percentEncoded(companyDomain, QStringLiteral("Invalid company domain: ") + companyDomain);
    co_return co_await get<QList<PreviousMeetingNote>>(
        QStringLiteral("/meeting/previous-meetings-with-customer?company_domain=") + encoded);
}

QCoro::Task<Meeting> MeetingsAPIService::fetchMeeting(QString meetingId)
{
    const QString segment = percentEncodedPathSegment(meetingId, QStringLiteral("/meeting/") + meetingId);
    co_return co_await get<Meeting>(QStringLiteral("/meeting/") + segment);
}
