#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

#include <functional>

// Runs `work` on the thread `context` lives on and waits for it without blocking the caller's
// thread; rethrows what `work` throws. When `context` is destroyed before the work ran, the wait
// ends without it: callers check that they are still alive after awaiting.
QCoro::Task<void> runOnThreadOf(QObject *context, std::function<void()> work);

// Runs `work` on a thread of the global pool (blocking work such as reading a large file) and
// waits for it without blocking the caller's thread; rethrows what `work` throws. `work` must
// not touch objects of the caller's thread.
QCoro::Task<void> runInThreadPool(std::function<void()> work);
