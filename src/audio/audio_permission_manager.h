#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

// Access to the microphone and to the system audio. The desktop grants both to every
// application, so the request only records that.
class AudioPermissionManager : public QObject
{
    Q_OBJECT

public:
    explicit AudioPermissionManager(QObject *parent = nullptr);

    bool hasMicrophonePermission() const { return m_hasMicrophonePermission; }
    bool hasScreenCapturePermission() const { return m_hasScreenCapturePermission; }

    // Never fails and blocks nothing.
    QCoro::Task<void> requestPermissions();

    // The registered permission manager.
    static AudioPermissionManager *shared();

Q_SIGNALS:
    void permissionsChanged();

private:
    bool m_hasMicrophonePermission = false;
    bool m_hasScreenCapturePermission = false;
};
