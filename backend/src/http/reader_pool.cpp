/*
 * Runs readings on a fixed set of threads, each with its own read-only Database opened at start.
 * run, handOut and finished run on the thread that made the pool and keep the company turns, the
 * count of long readings and the set of watched clients. The reader threads only take jobs from
 * m_jobs and post each result back to m_home with a queued call. A reading whose short attempt
 * gives up goes back to the front of its company's line as long.
 */
#include "http/reader_pool.h"

#include "http/request_transaction.h"
#include "storage/database.h"
#include "wire/http_error.h"

#include <algorithm>
#include <memory>
#include <optional>

ReaderPool::ReaderPool(const QString &databaseFile, int threads, Starting starting)
    // One thread stays for the others while a company reads on all but it.
    : m_turns(threads, std::max(1, threads - 1))
    , m_longPlaces(std::max(1, threads - 1))
    , m_starting(std::move(starting))
{
    std::vector<std::future<void>> opened;
    for (int index = 0; index < threads; ++index) {
        std::promise<void> promise;
        opened.push_back(promise.get_future());
        // Each thread gets its own promise, which it fulfils once its connection has opened or
        // failed.
        m_threads.emplace_back(&ReaderPool::serve, this, databaseFile, std::move(promise));
    }
    try {
        for (std::future<void> &future : opened)
            future.get();
    } catch (...) {
        // stop joins every thread, including those that opened fine, before the first opening
        // error leaves the constructor.
        stop();
        throw;
    }
}

ReaderPool::~ReaderPool()
{
    stop();
}

void ReaderPool::run(Owner owner, Reply::Reading reading, Done done)
{
    // The client has already gone, so there is no one to answer: the reading is only counted.
    if (owner.client.isNull()) {
        ++m_dropped;
        return;
    }
    // Checked before queueing, so a company never has more than kWaitingPerCompany readings
    // waiting; done gets the 503 at once.
    if (m_turns.waiting(owner.company) >= kWaitingPerCompany) {
        done(HttpError(HttpError::StatusCode::ServiceUnavailable,
                       QStringLiteral("Too many readings are waiting; try again shortly"), QStringLiteral("busy"))
                 .response());
        return;
    }
    // Each client is connected only once. When its object is destroyed, the queued slot on m_home
    // removes the stored pointer value from the set and drops all of that client's waiting
    // readings.
    if (!m_watched.contains(owner.client.data())) {
        const QObject *client = owner.client.data();
        m_watched.insert(client);
        QObject::connect(
            client, &QObject::destroyed, &m_home,
            [this, client] {
                m_watched.remove(client);
                dropGone();
            },
            Qt::QueuedConnection);
    }
    m_turns.add(owner.company,
                {std::move(owner.client), std::move(owner.mayRead), std::move(reading), std::move(done)});
    handOut();
}

void ReaderPool::handOut()
{
    // A short reading may always start, and a long one only while a place is left. With 4 threads
    // m_longPlaces is 3, so a fourth long reading waits.
    const auto mayStart = [this](const Turns::Standing &standing) {
        return standing.next.extent == Reply::Extent::Short || m_longRunning < m_longPlaces;
    };
    // Each reading that take returns is matched by one release of its company: here when the
    // reading is not run, otherwise in finished.
    while (std::optional<std::pair<QString, Waiting>> next = m_turns.take(mayStart)) {
        auto &[company, waiting] = *next;
        if (waiting.clientHasGone()) {
            ++m_dropped;
            m_turns.release(company);
            dropGone(); // the client's other readings have no one to go to either
        } else if (waiting.mayRead && !waiting.mayRead()) {
            m_turns.release(company);
            waiting.done(HttpError::unauthorized().response());
        } else {
            if (waiting.extent == Reply::Extent::Long)
                ++m_longRunning;
            m_jobs.push({company, std::move(waiting)});
        }
    }
}

void ReaderPool::finished(Job job, std::optional<QHttpServerResponse> response)
{
    m_turns.release(job.company);
    if (job.waiting.extent == Reply::Extent::Long)
        --m_longRunning;
    if (response) {
        job.waiting.done(std::move(*response));
    } else if (job.waiting.clientHasGone()) {
        ++m_dropped;
    } else {
        // No reply means the short attempt gave up. The reading is queued again as long, ahead of
        // its company's later readings.
        job.waiting.extent = Reply::Extent::Long;
        m_turns.addFirst(job.company, std::move(job.waiting));
    }
    // The released turn and a freed long place may let waiting readings start.
    handOut();
}

void ReaderPool::dropGone()
{
    // The number dropped is the drop in waiting readings between before and after removeIf.
    const int before = m_turns.waiting();
    m_turns.removeIf([](const Waiting &waiting) { return waiting.clientHasGone(); });
    m_dropped += before - m_turns.waiting();
}

void ReaderPool::serve(const QString &databaseFile, std::promise<void> opened)
{
    std::optional<Database> database;
    try {
        // The connection is opened on the thread that uses it; the promise tells the constructor
        // whether it opened.
        database.emplace(databaseFile, Database::Access::ReadOnly);
        opened.set_value();
    } catch (...) {
        opened.set_exception(std::current_exception());
        return;
    }
    // The loop ends when take returns none. stop closes the queue before joining, so each thread
    // must be able to leave here.
    while (std::optional<Job> next = m_jobs.take()) {
        Job &job = *next;
        if (m_starting)
            m_starting(job.company);
        // RequestTransaction::reply runs the reading inside one transaction on this thread's
        // connection, and the extent tells the reading whether it may give up.
        auto response = std::make_shared<std::optional<QHttpServerResponse>>(
            RequestTransaction::reply(*database, [&] { return job.waiting.reading(*database, job.waiting.extent); }));
        // The job and its reply travel in shared pointers inside the queued call to m_home's
        // thread, where finished moves them out.
        auto made = std::make_shared<Job>(std::move(job));
        QMetaObject::invokeMethod(
            &m_home, [this, made, response] { finished(std::move(*made), std::move(*response)); },
            Qt::QueuedConnection);
    }
}

void ReaderPool::stop()
{
    // Closing the queue first lets each thread leave its take loop, so the joins below return.
    m_jobs.close();
    for (std::thread &thread : m_threads)
        thread.join();
    // Cleared so that a later stop has no threads left to join.
    m_threads.clear();
}
