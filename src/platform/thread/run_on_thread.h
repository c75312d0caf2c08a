#pragma once

#include <QCoro/QCoroTask>
#include <QFuture>
#include <QObject>

#include <functional>

// Awaits `done` through this thread's event queue, also when it has already finished: what another
// thread posted to this one before `done` finished is delivered before the wait ends, as a queued
// signal sent before a reply is handled before the reply. Rethrows the future's exception.
QCoro::Task<void> awaitInOrder(QFuture<void> done);

// Runs `work` on the thread `context` lives on and waits for it without blocking the caller's
// thread; rethrows what `work` throws. When `context` is destroyed before the work ran, the wait
// ends without it: callers check that they are still alive after awaiting.
QCoro::Task<void> runOnThreadOf(QObject *context, std::function<void()> work);

// Runs `work` on a thread of the global pool (blocking work such as reading a large file) and
// waits for it without blocking the caller's thread; rethrows what `work` throws. `work` must
// not touch objects of the caller's thread.
QCoro::Task<void> runInThreadPool(std::function<void()> work);
