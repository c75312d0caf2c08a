#pragma once

#include "storage/database.h"
#include "storage/job_queue.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <future>
#include <thread>

// The backend's long jobs (notes made of a meeting, the research of a preparation, the passages
// of a knowledge item), done one after another on a thread of their own beside the request
// thread. The thread has two connections to the database: a job does its work reading through
// the read-only one (inside a read transaction, which keeps nobody waiting) and then writes what
// it made through the writing one, in short transactions of its own (the request thread waits
// while one is open). What it writes must check, inside the transaction that makes it visible,
// that what it was made from is still current: the request thread may have written meanwhile.
class BackgroundWriter
{
public:
    // Writes a job's result through the writing connection, in transactions of its own.
    using Write = std::function<void(const Database &database)>;
    // A job's work, reading through the read-only connection; what to write (empty: nothing).
    // Takes nothing of the request thread's objects but values.
    using Job = std::function<Write(const Database &database)>;
    // Called on the thread that made this object once a job has ended: whether it has written
    // (false when it failed, which is printed).
    using Done = std::function<void(bool ok)>;

    // Starts the thread and opens its connections to the database file, whose schema must be
    // current, the writing one with the given access; throws std::runtime_error when one
    // cannot be opened.
    explicit BackgroundWriter(const QString &databaseFile, Database::Access writing = Database::Access::ReadWrite);
    // Lets the job under way finish; the others are dropped.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter &) = delete;
    BackgroundWriter &operator=(const BackgroundWriter &) = delete;

    // Queues the job; done is called unless context is gone by then.
    void run(Job job, QObject *context, Done done);
    // The writing connection, opened while writes were refused, writes from the next job on.
    void allowWrites();

private:
    struct Queued
    {
        Job job;
        QPointer<QObject> context;
        Done done;
    };

    void serve(const QString &databaseFile, Database::Access writing, std::promise<void> opened);
    static bool perform(const Database &reading, const Database &writing, const Job &job);

    JobQueue<Queued> m_queue;
    std::thread m_thread;
    QObject m_home; // on the thread that made this object: done is called there
};
