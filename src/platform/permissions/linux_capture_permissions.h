#pragma once

#include "platform/permissions/capture_permissions.h"

#include <QObject>
#include <QThread>

#include <functional>
#include <memory>
#include <optional>

class AudioCaptureBackend;

// The desktop asks nobody: the microphone counts as authorised when the sound server answers and
// offers a recording source, screen recording as allowed when the display lists a screen.
class LinuxCapturePermissions final : public CapturePermissions
{
public:
    // The number of screens the display shows; none without a connection to a display. The app
    // gives the GUI's count (ui/desktop_displays.h), which this layer cannot see.
    using DisplayCount = std::function<std::optional<int>()>;

    // The sound server of this desktop.
    explicit LinuxCapturePermissions(DisplayCount displayCount);
    LinuxCapturePermissions(std::shared_ptr<AudioCaptureBackend> soundServer, DisplayCount displayCount);
    ~LinuxCapturePermissions() override;

    QCoro::Task<MicrophoneAuthorization> microphoneAuthorizationStatus() override;
    QCoro::Task<bool> requestMicrophoneAccess() override;
    bool preflightScreenCaptureAccess() override { return true; }
    bool requestScreenCaptureAccess() override { return true; }
    QCoro::Task<int> shareableDisplayCount() override;

private:
    std::shared_ptr<AudioCaptureBackend> m_soundServer;
    DisplayCount m_displayCount;
    QThread m_thread;          // asks the sound server without blocking the caller
    QObject m_threadContext;
};
