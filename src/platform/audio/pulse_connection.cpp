/*
 * Opens a sound-server context on a threaded main loop and keeps the two alive together. The
 * constructor builds the loop and context, registers contextStateChanged, connects without
 * spawning a server, starts the loop thread, then blocks in waitUntil under Lock until the context
 * is ready. waitUntil sleeps on the loop and is woken through wake(), which both the state
 * callback and a one-shot timer call. On each wake it checks the caller's condition, the context
 * state and the time-out flag. release() tolerates a half-built object, so each later failing
 * constructor step calls it before throwing.
 */
#include "platform/audio/pulse_connection.h"

#include "platform/audio/audio_capture_error.h"

#include "platform/audio/pulse_library.h"

#include <pulse/timeval.h>

PulseConnection::PulseConnection(const PulseLibrary &pa, const char *clientName, std::chrono::milliseconds timeout)
    : m_pa(pa)
    , m_timeout(timeout)
{
    m_mainloop = m_pa.threaded_mainloop_new();
    if (!m_mainloop)
        throw AudioCaptureError(QStringLiteral("The sound server's main loop cannot be made"));
    m_context = m_pa.context_new(m_pa.threaded_mainloop_get_api(m_mainloop), clientName);
    if (!m_context) {
        // The destructor does not run for a throwing constructor, so the loop made above is freed
        // here.
        release();
        throw AudioCaptureError(QStringLiteral("The sound server's context cannot be made"));
    }
    m_pa.context_set_state_callback(m_context, &PulseConnection::contextStateChanged, this);
    if (m_pa.context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        // The error is read before release() drops the context it comes from.
        const QString reason = lastError();
        release();
        throw AudioCaptureError(QStringLiteral("Cannot reach the sound server: ") + reason);
    }
    if (m_pa.threaded_mainloop_start(m_mainloop) < 0) {
        release();
        throw AudioCaptureError(QStringLiteral("The sound server's main loop cannot start"));
    }
    try {
        // threaded_mainloop_wait needs the lock held; this Lock is gone before the catch runs, so
        // release() can take the lock again.
        Lock lock(*this);
        waitUntil([this] { return m_pa.context_get_state(m_context) == PA_CONTEXT_READY; },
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
            // Under the lock no callback runs while the context is torn down; clearing the state
            // callback first keeps disconnect from calling wake() on an object being destroyed.
            Lock lock(*this);
            m_pa.context_set_state_callback(m_context, nullptr, nullptr);
            m_pa.context_disconnect(m_context);
            m_pa.context_unref(m_context);
        }
        m_context = nullptr;
    }
    if (m_mainloop) {
        // Stopped outside the lock: stopping joins the loop thread, which needs the lock to
        // finish.
        m_pa.threaded_mainloop_stop(m_mainloop);
        m_pa.threaded_mainloop_free(m_mainloop);
        m_mainloop = nullptr;
    }
}

PulseConnection::Lock::Lock(PulseConnection &connection)
    : m_connection(connection)
{
    m_connection.m_pa.threaded_mainloop_lock(m_connection.m_mainloop);
}

PulseConnection::Lock::~Lock()
{
    m_connection.m_pa.threaded_mainloop_unlock(m_connection.m_mainloop);
}

void PulseConnection::waitUntil(const std::function<bool()> &done, const QString &what)
{
    // Lives on this stack frame; the timer pointing at it is freed on every way out of this
    // method.
    TimeoutFlag timeout{this, false};
    // A one-shot timer at m_timeout past now on the realtime clock; for example, 500 ms becomes
    // now plus 500 × 1000 µs.
    pa_time_event *timer =
        m_pa.context_rttime_new(m_context, m_pa.rtclock_now() + pa_usec_t(m_timeout.count()) * PA_USEC_PER_MSEC,
                                &PulseConnection::timeoutReached, &timeout);
    const auto releaseTimer = [this, timer] {
        if (timer)
            m_pa.threaded_mainloop_get_api(m_mainloop)->time_free(timer);
    };
    QString failure;
    try {
        for (;;) {
            // Checked first, so a condition already met wins over a failure or a time-out seen on
            // the same wake.
            if (done())
                break;
            const pa_context_state_t state = m_pa.context_get_state(m_context);
            if (!PA_CONTEXT_IS_GOOD(state)) {
                failure = what + QStringLiteral(": ") + lastError();
                break;
            }
            if (timeout.reached) {
                failure = what + QStringLiteral(": no answer within %1 ms").arg(m_timeout.count());
                break;
            }
            // Gives up the lock while asleep and retakes it when woken; a wake with nothing new
            // simply loops again.
            m_pa.threaded_mainloop_wait(m_mainloop);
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
    // With 0 the signalling thread does not wait for the waiter to accept the signal.
    m_pa.threaded_mainloop_signal(m_mainloop, 0);
}

QString PulseConnection::lastError() const
{
    return QString::fromUtf8(m_pa.strerror(m_pa.context_errno(m_context)));
}

void PulseConnection::contextStateChanged(pa_context *, void *self)
{
    static_cast<PulseConnection *>(self)->wake();
}

void PulseConnection::timeoutReached(pa_mainloop_api *, pa_time_event *, const struct timeval *, void *flag)
{
    auto *timeout = static_cast<TimeoutFlag *>(flag);
    // Runs on the loop thread with the lock held, while waitUntil reads the flag only with that
    // lock.
    timeout->reached = true;
    timeout->connection->wake();
}
