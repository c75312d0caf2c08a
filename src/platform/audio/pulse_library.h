#pragma once

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>

#include <QByteArray>

// Every libpulse function the capture calls, without its "pa_" prefix.
#define VERBALO_PULSE_FUNCTIONS(F)                                                                                     \
    F(channel_map_init_extend)                                                                                         \
    F(context_connect)                                                                                                 \
    F(context_disconnect)                                                                                              \
    F(context_errno)                                                                                                   \
    F(context_get_server_info)                                                                                         \
    F(context_get_source_info_by_name)                                                                                 \
    F(context_get_source_info_list)                                                                                    \
    F(context_get_state)                                                                                               \
    F(context_new)                                                                                                     \
    F(context_rttime_new)                                                                                              \
    F(context_set_state_callback)                                                                                      \
    F(context_unref)                                                                                                   \
    F(operation_cancel)                                                                                                \
    F(operation_unref)                                                                                                 \
    F(rtclock_now)                                                                                                     \
    F(stream_connect_record)                                                                                           \
    F(stream_disconnect)                                                                                               \
    F(stream_drop)                                                                                                     \
    F(stream_get_state)                                                                                                \
    F(stream_new)                                                                                                      \
    F(stream_peek)                                                                                                     \
    F(stream_readable_size)                                                                                            \
    F(stream_set_read_callback)                                                                                        \
    F(stream_set_state_callback)                                                                                       \
    F(stream_unref)                                                                                                    \
    F(strerror)                                                                                                        \
    F(threaded_mainloop_free)                                                                                          \
    F(threaded_mainloop_get_api)                                                                                       \
    F(threaded_mainloop_lock)                                                                                          \
    F(threaded_mainloop_new)                                                                                           \
    F(threaded_mainloop_signal)                                                                                        \
    F(threaded_mainloop_start)                                                                                         \
    F(threaded_mainloop_stop)                                                                                          \
    F(threaded_mainloop_unlock)                                                                                        \
    F(threaded_mainloop_wait)                                                                                          \
    F(usec_to_bytes)

// libpulse, loaded when the sound server is first used rather than with the app: it brings a
// chain of libraries (its common part, libsndfile and its codecs, ...) that a start without
// capture never needs. pa.context_new(...) calls pa_context_new of the loaded library; the
// headers give only its types and constants. Every function is resolved when the library loads,
// so a library that lacks one fails there, never in the middle of a capture.
class PulseLibrary
{
public:
    // The library of that file name (or path), loaded and resolved by the first call for it and
    // kept for the rest of the process: libpulse's threads may leave work (thread-local
    // destructors) behind them, so it is never unloaded. Thread-safe. Throws AudioCaptureError
    // naming the library or the function that is missing; the next call tries again.
    static const PulseLibrary &load(const QByteArray &fileName);

    PulseLibrary(const PulseLibrary &) = delete;
    PulseLibrary &operator=(const PulseLibrary &) = delete;

#define VERBALO_PULSE_FUNCTION_POINTER(name) decltype(&::pa_##name) name = nullptr;
    VERBALO_PULSE_FUNCTIONS(VERBALO_PULSE_FUNCTION_POINTER)
#undef VERBALO_PULSE_FUNCTION_POINTER

private:
    explicit PulseLibrary(const QByteArray &fileName);
};
