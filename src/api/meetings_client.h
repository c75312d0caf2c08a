#pragma once

#include "api/meeting.h"
#include "api/previous_meeting_note.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// What the screens of stored meetings ask of the backend. MeetingsAPIService is the real one;
// tests give the view models a fake that answers when the test says so. Every failure is an
// APIError.
class MeetingsClient
{
public:
    virtual ~MeetingsClient() = default;

    // One page of the user's meetings, newest first.
    virtual QCoro::Task<QList<Meeting>> fetchUserMeetings(int limit, int offset) = 0;
    // The earlier meetings with the customer of that company domain.
    virtual QCoro::Task<QList<PreviousMeetingNote>> fetchPreviousMeetings(QString companyDomain) = 0;
    // One stored meeting by its identifier.
    virtual QCoro::Task<Meeting> fetchMeeting(QString meetingId) = 0;
};
