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
};
