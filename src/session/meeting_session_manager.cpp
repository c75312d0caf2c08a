#include "session/meeting_session_manager.h"

#include "core/shared_instance.h"

MeetingSessionManager::MeetingSessionManager(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<void> MeetingSessionManager::recoverUnfinishedMeeting()
{
    co_return;
}

MeetingSessionManager *MeetingSessionManager::shared()
{
    return &SharedInstance<MeetingSessionManager>::get();
}

#include "moc_meeting_session_manager.cpp"
