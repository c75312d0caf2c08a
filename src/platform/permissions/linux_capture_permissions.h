#pragma once

#include "platform/permissions/capture_permissions.h"

#include <QObject>
#include <QThread>

#include <memory>

class AudioCaptureBackend;

// The desktop asks nobody: the microphone counts as authorised when the sound server answers and
// offers a recording source, screen recording as allowed when the display lists a screen.
class LinuxCapturePermissions final : public CapturePermissions
{
public:
    // The sound server of this desktop.
    LinuxCapturePermissions();
    explicit LinuxCapturePermissions(std::shared_ptr<AudioCaptureBackend> soundServer);
    ~LinuxCapturePermissions() override;

    QCoro::Task<MicrophoneAuthorization> microphoneAuthorizationStatus() override;
    QCoro::Task<bool> requestMicrophoneAccess() override;
    bool preflightScreenCaptureAccess() override { return true; }
    bool requestScreenCaptureAccess() override { return true; }
    QCoro::Task<int> shareableDisplayCount() override;

private:
    std::shared_ptr<AudioCaptureBackend> m_soundServer;
    QThread m_thread;          // asks the sound server without blocking the caller
    QObject m_threadContext;
};
