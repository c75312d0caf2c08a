/*
 * Runs queued jobs one at a time on a worker thread that has its own read-only and writing
 * database connections. Each job's outcome is reported on the thread that made the object. The
 * constructor waits until the worker has opened both connections. serve loops over the queue until
 * it is closed, and perform runs each job.
 */
#include "storage/background_writer.h"

#include "storage/database.h"
#include "wire/bounded_text.h"

#include <cstdio>
#include <optional>

BackgroundWriter::BackgroundWriter(const QString &databaseFile, Database::Access writing)
{
    std::promise<void> promise;
    std::future<void> opened = promise.get_future();
    m_thread = std::thread(&BackgroundWriter::serve, this, databaseFile, writing, std::move(promise));
    try {
        // get rethrows the worker's exception from opening; the thread is joined first, because
        // destroying a joinable std::thread terminates the process.
        opened.get();
    } catch (...) {
        m_thread.join();
        throw;
    }
}

BackgroundWriter::~BackgroundWriter()
{
    // Closing the queue ends serve's loop, and the join waits for it.
    m_queue.close();
    m_thread.join();
}

void BackgroundWriter::run(Job job, QObject *context, Done done)
{
    m_queue.push({std::move(job), context, std::move(done)});
}

void BackgroundWriter::allowWrites()
{
    // Queued like any job, so it takes effect on the worker thread only after the jobs queued
    // before it; the null context means nothing is called back.
    run([](const Database &) -> Write { return [](const Database &writing) { writing.allowWrites(); }; }, nullptr,
        {});
}

void BackgroundWriter::serve(const QString &databaseFile, Database::Access writingAccess, std::promise<void> opened)
{
    std::optional<Database> reading;
    std::optional<Database> writing;
    try {
        reading.emplace(databaseFile, Database::Access::ReadOnly);
        writing.emplace(databaseFile, writingAccess);
        opened.set_value();
    } catch (...) {
        opened.set_exception(std::current_exception());
        return;
    }
    while (std::optional<Queued> next = m_queue.take()) {
        const bool ok = perform(*reading, *writing, next->job);
        // m_home belongs to the thread that made the object, so the lambda, and its check of the
        // context, run there.
        QMetaObject::invokeMethod(
            &m_home,
            [context = next->context, done = std::move(next->done), ok] {
                if (context)
                    done(ok);
            },
            Qt::QueuedConnection);
    }
}

bool BackgroundWriter::perform(const Database &reading, const Database &writing, const Job &job)
{
    try {
        Write write;
        {
            Database::Transaction transaction(reading);
            write = job(reading);
            // The read transaction is committed before the write starts, so it is not held open
            // while writing.
            transaction.commit();
        }
        if (write)
            write(writing);
        return true;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "A background job failed: %s\n",
                     qPrintable(BoundedText::cut(QString::fromUtf8(error.what()), BoundedText::kLogLength)));
        return false;
    }
}
