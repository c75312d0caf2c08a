/*
 * Installs SIGTERM and SIGINT handlers that only write a byte to one end of a local socket pair. A
 * notifier on the other end drains it on the event loop and emits stopRequested().
 */
#include "http/stop_signals.h"

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Written to by the handler (one byte a signal), read on the event loop.
int g_pipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_pipe[0], &byte, 1);
}

} // namespace

StopSignals::StopSignals(QObject *parent)
    : QObject(parent)
{
    // When the pair cannot be made, no handler is installed and both signals keep their default
    // action.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_pipe) != 0)
        return;
    m_notifier = new QSocketNotifier(g_pipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char bytes[16];
        // The nonblocking end is drained fully, so several signals that arrived together give one
        // stopRequested().
        while (::read(g_pipe[1], bytes, sizeof bytes) > 0) { }
        Q_EMIT stopRequested();
    });
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

StopSignals::~StopSignals()
{
    // Defaults are restored before the ends are closed, so a later signal never writes to a closed
    // descriptor.
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    delete m_notifier;
    for (int &end : g_pipe) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}
