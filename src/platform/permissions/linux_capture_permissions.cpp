/*
 * Works out capture permissions on Linux without prompting anyone. The microphone query runs on a
 * private thread, started on first use, so the sound server's blocking answer never stalls the
 * caller. The display count comes from the function given at construction. The thread lives as
 * long as the object and is stopped in the destructor.
 */
#include "platform/permissions/linux_capture_permissions.h"

#include "core/diagnostics.h"
#include "platform/audio/audio_capture_error.h"
#include "platform/audio/pulse_audio_capture_backend.h"
#include "platform/thread/run_on_thread.h"

#include <QPointer>

LinuxCapturePermissions::LinuxCapturePermissions(DisplayCount displayCount)
    : LinuxCapturePermissions(std::make_shared<PulseAudioCaptureBackend>(), std::move(displayCount))
{
}

LinuxCapturePermissions::LinuxCapturePermissions(std::shared_ptr<AudioCaptureBackend> soundServer,
                                                 DisplayCount displayCount)
    : m_soundServer(std::move(soundServer))
    , m_displayCount(std::move(displayCount))
{
    m_thread.setObjectName(QStringLiteral("capture.permissions"));
    // runOnThreadOf posts to this context, so the query runs on m_thread once it has started.
    m_threadContext.moveToThread(&m_thread);
}

LinuxCapturePermissions::~LinuxCapturePermissions()
{
    m_thread.quit();
    // Stops the event loop and waits, so the thread has finished before m_threadContext and
    // m_thread are destroyed.
    m_thread.wait();
}

QCoro::Task<MicrophoneAuthorization> LinuxCapturePermissions::microphoneAuthorizationStatus()
{
    // Shared between the query, which sets it on the other thread, and this coroutine, which reads
    // it after the wait.
    auto found = std::make_shared<bool>(false);
    auto soundServer = m_soundServer;
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    std::function<void()> query = [soundServer, found] {
        const AudioServerSnapshot server = soundServer->queryServer();
        *found = !server.inputDevices.isEmpty() || !server.defaultInputName.isEmpty();
    };
    // The thread starts with the first question: most starts ask none.
    if (!m_thread.isRunning())
        m_thread.start();
    try {
        co_await runOnThreadOf(&m_threadContext, std::move(query));
    } catch (const AudioCaptureError &error) {
        // No sound server to ask (or no library to ask it with): no microphone, and the line says why.
        Diagnostics::print(QStringLiteral("🔴 microphoneAuthorizationStatus error: ") + error.description());
        co_return MicrophoneAuthorization::denied;
    }
    // A server that answers with neither input devices nor a default source name counts as denied.
    co_return *found ? MicrophoneAuthorization::authorized : MicrophoneAuthorization::denied;
}

QCoro::Task<bool> LinuxCapturePermissions::requestMicrophoneAccess()
{
    // Nothing is asked: the request answers whether the status is authorised.
    co_return co_await microphoneAuthorizationStatus() == MicrophoneAuthorization::authorized;
}

QCoro::Task<int> LinuxCapturePermissions::shareableDisplayCount()
{
    const std::optional<int> displays = m_displayCount();
    // No count means no display connection, reported as code 1 in the app's display domain.
    if (!displays)
        throw ShareableContentError(QStringLiteral("There is no connection to a display."), 1,
                                    QStringLiteral("Verbalo.Display"));
    co_return *displays;
}
