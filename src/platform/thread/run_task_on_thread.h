#pragma once

#include "core/error.h"
#include "platform/thread/run_on_thread.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPromise>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The work of runTaskOnThreadOf never ran: its context was destroyed first.
class AbandonedWork final : public Error
{
public:
    QString description() const override { return QStringLiteral("The work was abandoned before it ran."); }
};

namespace RunTaskOnThread::detail {

template<typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
};

template<typename T>
QCoro::Task<void> fulfil(std::shared_ptr<Outcome<T>> outcome, std::shared_ptr<QPromise<void>> done,
                         QCoro::Task<T> task)
{
    try {
        outcome->value = co_await std::move(task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    done->finish();
}

} // namespace RunTaskOnThread::detail

// Starts the task that makeTask makes on the thread `context` lives on, and awaits its value
// (or rethrows its exception) on the caller's thread without blocking it, after whatever the task
// posted to the caller's thread before it ended. When `context` is destroyed before the task was
// started, throws AbandonedWork. The caller checks that it is still alive after awaiting.
template<typename T>
QCoro::Task<T> runTaskOnThreadOf(QObject *context, std::function<QCoro::Task<T>()> makeTask)
{
    auto outcome = std::make_shared<RunTaskOnThread::detail::Outcome<T>>();
    auto done = std::make_shared<QPromise<void>>();
    QFuture<void> finished = done->future();
    done->start();
    // The work holds the only promise: dropped unrun with its context, it ends the wait.
    QMetaObject::invokeMethod(
        context,
        [outcome, done = std::move(done), makeTask = std::move(makeTask)] {
            // Nothing escapes to the event loop: fulfil catches at its top.
            try {
                RunTaskOnThread::detail::fulfil<T>(outcome, done, makeTask());
            } catch (...) {
                outcome->error = std::current_exception();
                done->finish();
            }
        },
        Qt::QueuedConnection);
    co_await awaitInOrder(std::move(finished));
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    if (!outcome->value)
        throw AbandonedWork();
    co_return std::move(*outcome->value);
}
