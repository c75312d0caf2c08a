#include "audio/audio_permission_manager.h"

#include "audio/permission_manager.h"
#include "core/diagnostics.h"
#include "core/shared_instance.h"
#include "platform/clock/delay.h"
#include "platform/permissions/capture_permissions.h"

#include <QPointer>

using namespace std::chrono_literals;

AudioPermissionManager::AudioPermissionManager(CapturePermissions &permissions, Delay &delay, QObject *parent)
    : QObject(parent)
    , m_permissions(permissions)
    , m_delay(delay)
{
}

QCoro::Task<bool> AudioPermissionManager::microphoneGranted()
{
    // The permissions and the delay outlive this object; the task may outlive it.
    CapturePermissions *permissions = &m_permissions;
    switch (co_await permissions->microphoneAuthorizationStatus()) {
    case MicrophoneAuthorization::authorized:
        co_return true;
    case MicrophoneAuthorization::notDetermined:
        co_return co_await permissions->requestMicrophoneAccess();
    case MicrophoneAuthorization::denied:
    case MicrophoneAuthorization::restricted:
        break;
    }
    co_return false;
}

QCoro::Task<bool> AudioPermissionManager::screenCaptureGranted()
{
    CapturePermissions *permissions = &m_permissions;
    Delay *delay = &m_delay;
    PermissionManager screen(*permissions);
    if (co_await screen.checkScreenCapturePermission())
        co_return true;
    if (!permissions->preflightScreenCaptureAccess()) {
        permissions->requestScreenCaptureAccess();
        try {
            co_await delay->wait(500ms);
        } catch (const std::exception &) {
            // A wait that ends early still leads to the second look.
        }
    }
    co_return co_await screen.checkScreenCapturePermission();
}

QCoro::Task<void> AudioPermissionManager::requestPermissions()
{
    QPointer<AudioPermissionManager> guard(this);
    const bool microphone = co_await microphoneGranted();
    if (!guard)
        co_return;
    const bool screenCapture = co_await screenCaptureGranted();
    if (!guard)
        co_return;
    m_hasMicrophonePermission = microphone;
    m_hasScreenCapturePermission = screenCapture;
    m_status = microphone && screenCapture ? PermissionStatus::granted : PermissionStatus::denied;
    Q_EMIT permissionsChanged();

    const auto verdict = [](bool granted) { return granted ? QStringLiteral("✅ Granted") : QStringLiteral("❌ Denied"); };
    Diagnostics::print(QStringLiteral("📱 Permission check results (non-blocking):"));
    Diagnostics::print(QStringLiteral("  ✓ Microphone: ") + verdict(microphone));
    Diagnostics::print(QStringLiteral("  ✓ Screen Capture: ") + verdict(screenCapture));
    if (!microphone || !screenCapture)
        Diagnostics::print(QStringLiteral("⚠️  Some permissions are missing but user can still use the app"));
}

AudioPermissionManager *AudioPermissionManager::shared()
{
    return &SharedInstance<AudioPermissionManager>::get();
}

#include "moc_audio_permission_manager.cpp"
