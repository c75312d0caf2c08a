#include "overlay/meeting_prep_notification_service.h"

#include "core/shared_instance.h"

MeetingPrepNotificationService::MeetingPrepNotificationService(QObject *parent)
    : QObject(parent)
{
}

void MeetingPrepNotificationService::startMonitoring()
{
    setMonitoring(true);
}

void MeetingPrepNotificationService::stopMonitoring()
{
    setMonitoring(false);
}

void MeetingPrepNotificationService::setMonitoring(bool monitoring)
{
    if (m_isMonitoring == monitoring)
        return;
    m_isMonitoring = monitoring;
    Q_EMIT isMonitoringChanged(monitoring);
}

MeetingPrepNotificationService *MeetingPrepNotificationService::shared()
{
    return &SharedInstance<MeetingPrepNotificationService>::get();
}

#include "moc_meeting_prep_notification_service.cpp"
