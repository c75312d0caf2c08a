#include "http/reader_pool.h"

#include "http/request_transaction.h"
#include "storage/database.h"

#include <memory>
#include <optional>

ReaderPool::ReaderPool(const QString &databaseFile, int threads)
{
    std::vector<std::future<void>> opened;
    for (int index = 0; index < threads; ++index) {
        std::promise<void> promise;
        opened.push_back(promise.get_future());
        m_threads.emplace_back(&ReaderPool::serve, this, databaseFile, std::move(promise));
    }
    try {
        for (std::future<void> &future : opened)
            future.get();
    } catch (...) {
        stop();
        throw;
    }
}

ReaderPool::~ReaderPool()
{
    stop();
}

void ReaderPool::run(Reply::Reading reading, Done done)
{
    m_jobs.push({std::move(reading), std::move(done)});
}

void ReaderPool::serve(const QString &databaseFile, std::promise<void> opened)
{
    std::optional<Database> database;
    try {
        database.emplace(databaseFile, Database::Access::ReadOnly);
        opened.set_value();
    } catch (...) {
        opened.set_exception(std::current_exception());
        return;
    }
    while (std::optional<Job> next = m_jobs.take()) {
        Job &job = *next;
        auto response = std::make_shared<QHttpServerResponse>(
            RequestTransaction::reply(*database, [&] { return job.reading(*database); }));
        QMetaObject::invokeMethod(
            &m_home, [done = std::move(job.done), response] { done(std::move(*response)); }, Qt::QueuedConnection);
    }
}

void ReaderPool::stop()
{
    m_jobs.close();
    for (std::thread &thread : m_threads)
        thread.join();
    m_threads.clear();
}
