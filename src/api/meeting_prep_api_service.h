#pragma once

#include "api/base_api_service.h"
#include "api/meeting_prep_client.h"

// The client that reads meeting preparations. Every failure is an APIError.
//
// Mend: the calendar event identifier is percent-encoded as one path segment, so an identifier
// holding "/" or "?" can neither change the path nor start a query.
class MeetingPrepAPIService : public BaseAPIService, public MeetingPrepClient
{
public:
    static MeetingPrepAPIService &shared();

    using BaseAPIService::BaseAPIService;

    // GET "/meeting-prep/<encoded calendar event identifier>"
    QCoro::Task<MeetingPrepData> fetchMeetingPrep(QString calendarEventId) override;
};
