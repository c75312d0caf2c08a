#pragma once

#include "api/base_api_service.h"
#include "api/meeting.h"
#include "api/meetings_client.h"
#include "api/previous_meeting_note.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// The client that reads stored meetings. Every failure is an APIError.
//
// Mend: the company domain is percent-encoded as one query value and the meeting identifier as
// one path segment (everything but ASCII letters, digits and -._~ is encoded, "&" and "/"
// included), so no value can add a query item or change the path.
class MeetingsAPIService : public BaseAPIService, public MeetingsClient
{
public:
    static MeetingsAPIService &shared();

    using BaseAPIService::BaseAPIService;

    // GET "/meeting/user?limit=<limit>&offset=<offset>"
    QCoro::Task<QList<Meeting>> fetchUserMeetings(int limit, int offset) override;
    // GET "/meeting/previous-meetings-with-customer?company_domain=<encoded domain>"
    QCoro::Task<QList<PreviousMeetingNote>> fetchPreviousMeetings(QString companyDomain) override;
    // GET "/meeting/<encoded meeting identifier>"
    QCoro::Task<Meeting> fetchMeeting(QString meetingId) override;
};
