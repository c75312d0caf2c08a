#include "platform/thread/run_on_thread.h"

#include <QCoro/QCoroFuture>
#include <QPromise>
#include <QThreadPool>

#include <memory>

namespace {

// The work, made to settle the promise when it ends and to hand on what it throws.
std::function<void()> settling(std::shared_ptr<QPromise<void>> promise, std::function<void()> work)
{
    return [promise = std::move(promise), work = std::move(work)] {
        try {
            work();
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    };
}

std::shared_ptr<QPromise<void>> startedPromise()
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    return promise;
}

} // namespace

QCoro::Task<void> runOnThreadOf(QObject *context, std::function<void()> work)
{
    const auto promise = startedPromise();
    QFuture<void> done = promise->future();
    QMetaObject::invokeMethod(context, settling(promise, std::move(work)), Qt::QueuedConnection);
    co_await done;
}

QCoro::Task<void> runInThreadPool(std::function<void()> work)
{
    const auto promise = startedPromise();
    QFuture<void> done = promise->future();
    QThreadPool::globalInstance()->start(settling(promise, std::move(work)));
    co_await done;
}
