#include "platform/audio/pulse_connection.h"

#include "platform/audio/audio_capture_error.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

PulseConnection::PulseConnection(const char *clientName, std::chrono::milliseconds timeout)
    : m_timeout(timeout)
{
    m_mainloop = pa_threaded_mainloop_new();
    if (!m_mainloop)
        throw AudioCaptureError(QStringLiteral("The sound server's main loop cannot be made"));
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_mainloop), clientName);
    if (!m_context) {
        release();
        throw AudioCaptureError(QStringLiteral("The sound server's context cannot be made"));
    }
    pa_context_set_state_callback(m_context, &PulseConnection::contextStateChanged, this);
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        const QString reason = lastError();
        release();
        throw AudioCaptureError(QStringLiteral("Cannot reach the sound server: ") + reason);
    }
    if (pa_threaded_mainloop_start(m_mainloop) < 0) {
        release();
        throw AudioCaptureError(QStringLiteral("The sound server's main loop cannot start"));
    }
    try {
        Lock lock(*this);
        waitUntil([this] { return pa_context_get_state(m_context) == PA_CONTEXT_READY; },
                  QStringLiteral("Cannot reach the sound server"));
    } catch (const AudioCaptureError &) {
        release();
        throw;
    }
}

PulseConnection::~PulseConnection()
{
    release();
}

void PulseConnection::release()
{
    if (m_context) {
        {
            Lock lock(*this);
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
            pa_context_unref(m_context);
        }
        m_context = nullptr;
    }
    if (m_mainloop) {
        pa_threaded_mainloop_stop(m_mainloop);
        pa_threaded_mainloop_free(m_mainloop);
        m_mainloop = nullptr;
    }
}

PulseConnection::Lock::Lock(PulseConnection &connection)
    : m_mainloop(connection.m_mainloop)
{
    pa_threaded_mainloop_lock(m_mainloop);
}

PulseConnection::Lock::~Lock()
{
    pa_threaded_mainloop_unlock(m_mainloop);
}

void PulseConnection::waitUntil(const std::function<bool()> &done, const QString &what)
{
    TimeoutFlag timeout{m_mainloop, false};
    pa_time_event *timer = pa_context_rttime_new(
        m_context, pa_rtclock_now() + pa_usec_t(m_timeout.count()) * PA_USEC_PER_MSEC, &PulseConnection::timeoutReached,
        &timeout);
    const auto releaseTimer = [this, timer] {
        if (timer)
            pa_threaded_mainloop_get_api(m_mainloop)->time_free(timer);
    };
    QString failure;
    try {
        for (;;) {
            if (done())
                break;
            const pa_context_state_t state = pa_context_get_state(m_context);
            if (!PA_CONTEXT_IS_GOOD(state)) {
                failure = what + QStringLiteral(": ") + lastError();
                break;
            }
            if (timeout.reached) {
                failure = what + QStringLiteral(": no answer within %1 ms").arg(m_timeout.count());
                break;
            }
            pa_threaded_mainloop_wait(m_mainloop);
        }
    } catch (...) {
        releaseTimer();
        throw;
    }
    releaseTimer();
    if (!failure.isEmpty())
        throw AudioCaptureError(failure);
}

void PulseConnection::wake()
{
    pa_threaded_mainloop_signal(m_mainloop, 0);
}

QString PulseConnection::lastError() const
{
    return QString::fromUtf8(pa_strerror(pa_context_errno(m_context)));
}

void PulseConnection::contextStateChanged(pa_context *, void *self)
{
    static_cast<PulseConnection *>(self)->wake();
}

void PulseConnection::timeoutReached(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *flag)
{
    auto *timeout = static_cast<TimeoutFlag *>(flag);
    timeout->reached = true;
    pa_threaded_mainloop_signal(timeout->mainloop, 0);
}
