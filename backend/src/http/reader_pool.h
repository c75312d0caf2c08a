#pragma once

#include "http/reply.h"
#include "storage/job_queue.h"

#include <QObject>
#include <QString>

#include <functional>
#include <future>
#include <thread>
#include <vector>

// Threads that each read the backend's database through a read-only connection of their own,
// so that requests which only read are answered beside one another, and beside the requests
// the one writing connection serves meanwhile.
class ReaderPool
{
public:
    using Done = std::function<void(QHttpServerResponse response)>;

    // Starts the threads and opens their connections; throws std::runtime_error when one
    // cannot be opened.
    ReaderPool(const QString &databaseFile, int threads);
    // Lets the readings under way finish; those still waiting are dropped, and so are replies
    // not yet handed over.
    ~ReaderPool();
    ReaderPool(const ReaderPool &) = delete;
    ReaderPool &operator=(const ReaderPool &) = delete;

    // Runs the reading inside one transaction on the first free thread (an error it throws
    // becomes its reply, as for any request); done gets the reply later, on the thread that
    // made this pool.
    void run(Reply::Reading reading, Done done);

private:
    struct Job
    {
        Reply::Reading reading;
        Done done;
    };

    void serve(const QString &databaseFile, std::promise<void> opened);
    void stop();

    JobQueue<Job> m_jobs;
    std::vector<std::thread> m_threads;
    QObject m_home; // on the thread that made the pool: done is called there
};
