#pragma once

#include "documents/company_turns.h"
#include "http/reply.h"
#include "storage/job_queue.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>
#include <future>
#include <thread>
#include <vector>

// Threads that each read the backend's database through a read-only connection of their own,
// so that requests which only read are answered beside one another, and beside the requests
// the one writing connection serves meanwhile. The readings wait for a thread in turns of
// their companies, so that one company's many readings never keep another's waiting behind
// them, and each company may have only so many waiting. A reading is made short first; one that
// gives up (its reply would be large) waits again, first among its company's, to be made long,
// and long readings take all threads but one at most (Reply::Extent): however many large
// replies are asked for, a thread is left for the others, whose readings each take at most a
// short one's work.
class ReaderPool
{
public:
    using Done = std::function<void(QHttpServerResponse response)>;
    // A test knob: runs on a reader thread as a reading of the company starts.
    using Starting = std::function<void(const QString &company)>;

    static constexpr int kWaitingPerCompany = 32;

    // Whose reading it is.
    struct Owner
    {
        QString company; // whose turns it waits in: a company, or the address of a user or client without one
        // The client's connection: once it has gone (even before the reading is run), the
        // reading is dropped unread.
        QPointer<QObject> client;
        // Whether the owner may still read when the reading's turn comes (none: always); when
        // not, the reading is answered 401 unread.
        std::function<bool()> mayRead;
    };

    // Starts the threads and opens their connections; throws std::runtime_error when one
    // cannot be opened.
    ReaderPool(const QString &databaseFile, int threads, Starting starting = {});
    // Lets the readings under way finish; those still waiting are dropped, and so are replies
    // not yet handed over.
    ~ReaderPool();
    ReaderPool(const ReaderPool &) = delete;
    ReaderPool &operator=(const ReaderPool &) = delete;

    // Runs the reading inside one transaction on a free thread when its company's turn comes
    // (an error it throws becomes its reply, as for any request); done gets the reply later, on
    // the thread that made this pool. A company that has kWaitingPerCompany readings waiting
    // already gets 503 "busy" at once; a reading whose client has gone already (its reply came
    // later) is dropped at once.
    void run(Owner owner, Reply::Reading reading, Done done);

    // The readings waiting for a thread.
    int waiting() const { return m_turns.waiting(); }
    // The readings dropped unread since the start because their clients had gone.
    int dropped() const { return m_dropped; }

private:
    struct Waiting
    {
        QPointer<QObject> client;
        std::function<bool()> mayRead;
        Reply::Reading reading;
        Done done;
        Reply::Extent extent = Reply::Extent::Short;

        bool clientHasGone() const { return client.isNull(); }
    };
    using Turns = CompanyTurns<Waiting>;
    struct Job
    {
        QString company;
        Waiting waiting;
    };

    // Hands the readings whose turn it is to the free threads, long ones while fewer than
    // m_longPlaces run.
    void handOut();
    // On the thread that made the pool: a reading made (its reply) or given up (none).
    void finished(Job job, std::optional<QHttpServerResponse> response);
    // Drops the waiting readings whose clients have gone.
    void dropGone();
    void serve(const QString &databaseFile, std::promise<void> opened);
    void stop();

    Turns m_turns; // on the thread that made the pool
    const int m_longPlaces;
    int m_longRunning = 0;
    int m_dropped = 0;
    QSet<const QObject *> m_watched; // the clients with readings waiting, dropped as they go
    JobQueue<Job> m_jobs;
    Starting m_starting;
    std::vector<std::thread> m_threads;
    QObject m_home; // on the thread that made the pool: done is called there
};
