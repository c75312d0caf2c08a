#pragma once

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

// Hands signals of the process to the event loop: the handler only writes the signal's number
// into a pipe, and a notifier on the pipe's other end calls `received` with each number, outside
// the handler. The signals go back to their default when the watcher goes. One per process.
// Header-only: the local backend uses it too, and it links nothing of the app.
class SignalWatcher
{
public:
    SignalWatcher(std::initializer_list<int> signalNumbers, std::function<void(int)> received)
        : m_signals(signalNumbers)
        , m_received(std::move(received))
    {
        if (::pipe2(s_pipe.data(), O_CLOEXEC | O_NONBLOCK) != 0)
            return;
        m_notifier = std::make_unique<QSocketNotifier>(s_pipe[0], QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
            unsigned char number = 0;
            while (::read(s_pipe[0], &number, 1) == 1)
                m_received(number);
        });
        struct sigaction action = {};
        action.sa_handler = writeSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (const int signal : m_signals)
            sigaction(signal, &action, nullptr);
    }

    ~SignalWatcher()
    {
        for (const int signal : m_signals)
            std::signal(signal, SIG_DFL);
        m_notifier.reset();
        for (int &end : s_pipe) {
            if (end >= 0)
                ::close(end);
            end = -1;
        }
    }

    SignalWatcher(const SignalWatcher &) = delete;
    SignalWatcher &operator=(const SignalWatcher &) = delete;

private:
    // The interrupted code may be about to read errno: a failed write (a full pipe) leaves it as it was.
    static void writeSignal(int signal)
    {
        const int savedErrno = errno;
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(s_pipe[1], &number, 1);
        errno = savedErrno;
    }

    // Written by the handler, read on the event loop.
    static inline std::array<int, 2> s_pipe{-1, -1};

    std::vector<int> m_signals;
    std::function<void(int)> m_received;
    std::unique_ptr<QSocketNotifier> m_notifier;
};
