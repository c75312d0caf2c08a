/*
 * Records each fetchMeetingPrep call with its event id and suspends until the test answers or
 * fails that call's reply.
 */
#pragma once

#include "api/meeting_prep_client.h"
#include "support/fake_meetings_client.h"

// A MeetingPrepClient whose calls wait for the test, like FakeMeetingsClient's.
class FakeMeetingPrepClient : public MeetingPrepClient
{
public:
    struct PrepCall
    {
        QString calendarEventId;
        PendingCall<MeetingPrepData> reply;
    };

    QList<PrepCall> calls;

    QCoro::Task<MeetingPrepData> fetchMeetingPrep(QString calendarEventId) override
    {
        calls.append({calendarEventId, {}});
        // The copy shares the entry's state, surviving later appends.
        const PendingCall<MeetingPrepData> reply = calls.constLast().reply;
        co_return co_await reply;
    }
};
