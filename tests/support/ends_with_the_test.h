#pragma once

#include <QProcess>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

// A server a test starts ends with the test's process: a test killed (a run stopped, a time-out)
// runs no destructor that would stop it, so the kernel kills it when the test goes (SIGKILL: a
// server the test froze would not act on another signal).
inline void endsWithTheTest(QProcess &process)
{
    const pid_t test = ::getpid();
    process.setChildProcessModifier([test] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have gone before the request was made.
        if (::getppid() != test)
            ::raise(SIGKILL);
    });
}
