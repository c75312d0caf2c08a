/*
 * Settles the microphone and screen-recording permissions through an injected permissions backend
 * and delay, asking for each one only when the first look does not already grant it.
 * requestPermissions checks the microphone first and then the screen. Only then does it store both
 * results, set the combined status and emit permissionsChanged once. The two helper coroutines
 * store nothing themselves.
 */
#include "audio/audio_permission_manager.h"

#include "app/diagnostics.h"
#include "app/shared_instance.h"
#include "audio/permission_manager.h"
#include "platform/clock/delay.h"
#include "platform/permissions/linux_capture_permissions.h"

#include <QPointer>

using namespace std::chrono_literals;

AudioPermissionManager::AudioPermissionManager(QObject *parent)
    : AudioPermissionManager(std::make_shared<LinuxCapturePermissions>(), std::make_shared<TimerDelay>(), parent)
{
}

AudioPermissionManager::AudioPermissionManager(std::shared_ptr<CapturePermissions> permissions,
                                               std::shared_ptr<Delay> delay, QObject *parent)
    : QObject(parent)
    , m_permissions(std::move(permissions))
    , m_delay(std::move(delay))
{
}

AudioPermissionManager::~AudioPermissionManager() = default;

QCoro::Task<bool> AudioPermissionManager::microphoneGranted()
{
    // Copied into the coroutine frame, so the backend stays owned while the coroutine is
    // suspended, even if the manager is destroyed meanwhile.
    auto permissions = m_permissions;
    switch (co_await permissions->microphoneAuthorizationStatus()) {
    case MicrophoneAuthorization::authorized:
        co_return true;
    case MicrophoneAuthorization::notDetermined:
        // Still undecided: the answer to the request becomes the result.
        co_return co_await permissions->requestMicrophoneAccess();
    case MicrophoneAuthorization::denied:
    case MicrophoneAuthorization::restricted:
        break;
    }
    co_return false;
}

QCoro::Task<bool> AudioPermissionManager::screenCaptureGranted()
{
    auto permissions = m_permissions;
    auto delay = m_delay;
    PermissionManager screen(*permissions);
    if (co_await screen.checkScreenCapturePermission())
        co_return true;
    // Access is requested only when the preflight says no. The second display check then follows
    // after a 500 ms wait, and it runs even when that wait throws.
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
    // The manager may be destroyed while a check is suspended. The guard then turns null and the
    // coroutine returns without touching any member.
    QPointer<AudioPermissionManager> guard(this);
    const bool microphone = co_await microphoneGranted();
    if (!guard)
        co_return;
    const bool screenCapture = co_await screenCaptureGranted();
    if (!guard)
        co_return;
    m_hasMicrophonePermission = microphone;
    m_hasScreenCapturePermission = screenCapture;
    // Granted only when both are: one missing permission makes the whole status denied.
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
    return SharedInstance<AudioPermissionManager>::get();
}
