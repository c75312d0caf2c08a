#pragma once

#include "api/meeting_prep_data.h"

#include <QCoro/QCoroTask>
#include <QString>

// What the preparation screen asks of the backend. MeetingPrepAPIService is the real one; tests
// give the view model a fake that answers when the test says so. Every failure is an APIError.
class MeetingPrepClient
{
public:
    virtual ~MeetingPrepClient() = default;

    // The preparation of one calendar event.
    virtual QCoro::Task<MeetingPrepData> fetchMeetingPrep(QString calendarEventId) = 0;
};
