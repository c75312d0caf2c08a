#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

// The live-meeting session. At start-up it settles a meeting that an earlier run left live.
class MeetingSessionManager : public QObject
{
    Q_OBJECT

public:
    static constexpr auto kLiveMeetingIdKey = "live_meeting_id";

    explicit MeetingSessionManager(QObject *parent = nullptr);

    // Never fails. The stored meeting stays stored until the backend has processed it.
    QCoro::Task<void> recoverUnfinishedMeeting();

    // The registered session manager.
    static MeetingSessionManager *shared();
};
