#include "platform/thread/run_on_thread.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QThreadPool>

#include <coroutine>
#include <memory>

namespace {

// Resumes on the watcher's signal that the future finished or was cancelled (a promise dropped
// unfinished tells only that), which comes as an event posted to this thread even for a future
// that finished before the wait began.
class QueuedFinish
{
public:
    explicit QueuedFinish(QFuture<void> future)
        : m_future(std::move(future))
    {
    }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting)
    {
        auto *watcher = new QFutureWatcher<void>();
        const auto resume = [watcher, awaiting] {
            watcher->disconnect();
            watcher->deleteLater();
            awaiting.resume();
        };
        QObject::connect(watcher, &QFutureWatcherBase::finished, watcher, resume);
        QObject::connect(watcher, &QFutureWatcherBase::canceled, watcher, resume);
        watcher->setFuture(m_future);
    }
    void await_resume() { m_future.waitForFinished(); }

private:
    QFuture<void> m_future;
};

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

QCoro::Task<void> awaitInOrder(QFuture<void> done)
{
    co_await QueuedFinish(std::move(done));
}

QCoro::Task<void> runOnThreadOf(QObject *context, std::function<void()> work)
{
    auto promise = startedPromise();
    QFuture<void> done = promise->future();
    // The work holds the only promise: dropped unrun with its context, it ends the wait.
    QMetaObject::invokeMethod(context, settling(std::move(promise), std::move(work)), Qt::QueuedConnection);
    co_await awaitInOrder(std::move(done));
}

QCoro::Task<void> runInThreadPool(std::function<void()> work)
{
    auto promise = startedPromise();
    QFuture<void> done = promise->future();
    QThreadPool::globalInstance()->start(settling(std::move(promise), std::move(work)));
    co_await awaitInOrder(std::move(done));
}
