#include "audio/audio_permission_manager.h"

#include "core/shared_instance.h"

AudioPermissionManager::AudioPermissionManager(QObject *parent)
    : QObject(parent)
{
}

QCoro::Task<void> AudioPermissionManager::requestPermissions()
{
    m_hasMicrophonePermission = true;
    m_hasScreenCapturePermission = true;
    Q_EMIT permissionsChanged();
    co_return;
}

AudioPermissionManager *AudioPermissionManager::shared()
{
    return &SharedInstance<AudioPermissionManager>::get();
}

#include "moc_audio_permission_manager.cpp"
