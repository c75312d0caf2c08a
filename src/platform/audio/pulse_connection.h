#pragma once

#include <QString>

#include <chrono>
#include <functional>

class PulseLibrary;
struct pa_context;
struct pa_threaded_mainloop;
struct pa_time_event;

// A connection to the sound server (PulseAudio, or PipeWire's pulse server) with libpulse's
// threaded main loop: the loop runs on its own thread; other threads take its lock to use it.
// Every wait for the server is bounded by the connection's time-out.
class PulseConnection
{
public:
    // Connects through that library; never starts a server of its own. Throws AudioCaptureError.
    PulseConnection(const PulseLibrary &pa, const char *clientName, std::chrono::milliseconds timeout);
    // Disconnects and stops the loop's thread. Call without holding the lock.
    ~PulseConnection();
    PulseConnection(const PulseConnection &) = delete;
    PulseConnection &operator=(const PulseConnection &) = delete;

    const PulseLibrary &pa() const { return m_pa; }
    pa_context *context() const { return m_context; }

    // Holds the loop's lock while it lives.
    class Lock
    {
    public:
        explicit Lock(PulseConnection &connection);
        ~Lock();
        Lock(const Lock &) = delete;
        Lock &operator=(const Lock &) = delete;

    private:
        PulseConnection &m_connection;
    };

    // With the lock held: waits until `done` is true. Throws AudioCaptureError naming `what` when
    // the connection fails or the time-out passes first.
    void waitUntil(const std::function<bool()> &done, const QString &what);
    // Wakes waitUntil to look again; for callbacks on the loop's thread.
    void wake();
    // The server's explanation of the last failure.
    QString lastError() const;

private:
    struct TimeoutFlag
    {
        PulseConnection *connection;
        bool reached;
    };

    void release();
    static void contextStateChanged(pa_context *context, void *self);
    static void timeoutReached(struct pa_mainloop_api *, pa_time_event *, const struct timeval *, void *flag);

    const PulseLibrary &m_pa;
    pa_threaded_mainloop *m_mainloop = nullptr;
    pa_context *m_context = nullptr;
    std::chrono::milliseconds m_timeout;
};
