#pragma once

#include "core/signals/signal_watcher.h"

// Hands SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, the desktop session ending) to `quit` on the
// event loop, so that they quit Verbalo as "Quit" in the tray does and a meeting under way is
// ended first. One per process.
class QuitSignals : public SignalWatcher
{
public:
    explicit QuitSignals(std::function<void(int signal)> quit)
        : SignalWatcher({SIGTERM, SIGINT, SIGHUP}, std::move(quit))
    {
    }

    // What a quit signal does in Verbalo: it leaves every event loop that runs, the main one and
    // also the wait of a quit already under way (the end of a meeting at quit), which a second
    // signal thus cuts short.
    static void quitEveryLoop(int signal);
};
