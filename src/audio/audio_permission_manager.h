#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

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

    // This desktop's permissions and a real timer.
    explicit AudioPermissionManager(QObject *parent = nullptr);
    AudioPermissionManager(std::shared_ptr<CapturePermissions> permissions, std::shared_ptr<Delay> delay,
                           QObject *parent = nullptr);
    ~AudioPermissionManager() override;

    PermissionStatus status() const { return m_status; }
    bool hasMicrophonePermission() const { return m_hasMicrophonePermission; }
    bool hasScreenCapturePermission() const { return m_hasScreenCapturePermission; }

    // Never fails and blocks nothing; publishes the outcome and prints a summary.
    QCoro::Task<void> requestPermissions();

    static AudioPermissionManager *shared();

Q_SIGNALS:
    void permissionsChanged();

private:
    QCoro::Task<bool> microphoneGranted();
    QCoro::Task<bool> screenCaptureGranted();

    std::shared_ptr<CapturePermissions> m_permissions;
    std::shared_ptr<Delay> m_delay;
    PermissionStatus m_status = PermissionStatus::checking;
    bool m_hasMicrophonePermission = false;
    bool m_hasScreenCapturePermission = false;
};
