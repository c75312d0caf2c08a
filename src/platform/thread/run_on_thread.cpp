#include "platform/thread/run_on_thread.h"

#include <QCoro/QCoroFuture>
#include <QPromise>

#include <memory>

QCoro::Task<void> runOnThreadOf(QObject *context, std::function<void()> work)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> done = promise->future();
    promise->start();
    QMetaObject::invokeMethod(
        context,
        [promise, work = std::move(work)] {
            try {
                work();
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        },
        Qt::QueuedConnection);
    co_await done;
}
