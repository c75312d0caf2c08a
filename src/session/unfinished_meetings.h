#pragma once

#include <QCoro/QCoroTask>
#include <QString>

// What the recovery of speech kept on disk asks of the live meetings: whether a keep is a meeting
// of this run, which it leaves alone, and the notes of a meeting of an earlier run once its kept
// lines are in. MeetingSessionManager is the one.
class UnfinishedMeetings
{
public:
    virtual ~UnfinishedMeetings() = default;

    // The keep (named after a meeting's local identity) is a meeting of this run, live or ending.
    virtual bool holdsKeep(const QString &keepName) const = 0;
    // Processes a meeting of an earlier run whose speech kept on disk was just added to it.
    virtual QCoro::Task<void> processRecoveredMeeting(QString meetingId) = 0;
};
