#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

class CapturePermissions;
class Delay;

// The two permissions a capture needs, the microphone and screen recording (which covers the
// system audio), checked once when the main window shows, asking for what is missing. The check
// never blocks the app: a capture started without them fails in its own way.
class AudioPermissionManager : public QObject
{
    Q_OBJECT

public:
    enum class PermissionStatus {
        checking,
        granted,
        denied,
    };
    Q_ENUM(PermissionStatus)

    // Neither is owned; both must outlive the manager and its requests.
    AudioPermissionManager(CapturePermissions &permissions, Delay &delay, QObject *parent = nullptr);

    PermissionStatus status() const { return m_status; }
    bool hasMicrophonePermission() const { return m_hasMicrophonePermission; }
    bool hasScreenCapturePermission() const { return m_hasScreenCapturePermission; }

    // Never fails and blocks nothing; publishes the outcome and prints a summary.
    QCoro::Task<void> requestPermissions();

    // The registered permission manager.
    // The registered permission manager.
    static AudioPermissionManager *shared();

Q_SIGNALS:
    void permissionsChanged();

private:
    QCoro::Task<bool> microphoneGranted();
    QCoro::Task<bool> screenCaptureGranted();

    CapturePermissions &m_permissions;
    Delay &m_delay;
    PermissionStatus m_status = PermissionStatus::checking;
    bool m_hasMicrophonePermission = false;
    bool m_hasScreenCapturePermission = false;
};
