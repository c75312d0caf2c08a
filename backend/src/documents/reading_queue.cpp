/*
 * Runs document readings and PDF checks in child readers, at most kReaders at once, in the order
 * CompanyTurns gives. read and check wrap their work in a Start and queue it. startWaiting drops
 * waiting entries whose context is gone, runs every entry the turns hand out, then, under GiveWay,
 * pauses running jobs for newcomers until none can. Each run creates a job object whose
 * destruction calls ended, which frees the company's place unless the job was paused, and starts
 * more.
 */
#include "documents/reading_queue.h"

#include <algorithm>

// Under GiveWay one company may hold all kReaders places and rankForGivingWay orders the
// companies; under OneEach a company holds one place at most.
ReadingQueue::ReadingQueue(const DocumentReader::Budget &budget, Sharing sharing, QObject *parent)
    : QObject(parent)
    , m_reader(budget)
    , m_sharing(sharing)
    , m_turns(kReaders, sharing == Sharing::GiveWay ? kReaders : 1,
              sharing == Sharing::GiveWay ? Turns::Rank(&ReadingQueue::rankForGivingWay) : Turns::Rank())
{
}

bool ReadingQueue::isNewcomer(const Turns::Standing &standing)
{
    // A company's jobs that gave way wait among its others.
    return standing.holding == 0 && standing.waiting == 1 && bool(standing.next.start);
}

int ReadingQueue::rankForGivingWay(const Turns::Standing &standing)
{
    if (isNewcomer(standing))
        return 0;
    // A next job with no start gave way earlier, so it ranks 1, after newcomers (0) and before
    // ordinary jobs (2).
    return standing.next.start ? 2 : 1;
}

void ReadingQueue::read(const QString &companyId, const DocumentReader::Source &source, QObject *context,
                        DocumentReader::Done done)
{
    queue(companyId, context,
          [this, source, context = QPointer<QObject>(context), done = std::move(done)](QObject *job) {
              return m_reader.read(source, job, [context, done, job](const DocumentReader::Result &result) {
                  if (context)
                      done(result);
                  // The job is deleted through the event loop, and its destruction reaches ended,
                  // which frees the place.
                  job->deleteLater();
              });
          });
}

void ReadingQueue::check(const QString &companyId, QByteArrayView pdf, std::shared_ptr<const void> holder,
                         QObject *context, DocumentReader::Checked done)
{
    // pdf is only a view; holder keeps its bytes alive until the check has run.
    queue(companyId, context,
          [this, pdf, holder = std::move(holder), context = QPointer<QObject>(context),
           done = std::move(done)](QObject *job) {
              return m_reader.check(pdf, job, [context, done, job](const std::optional<QString> &problem) {
                  if (context)
                      done(problem);
                  job->deleteLater();
              });
          });
}

void ReadingQueue::queue(const QString &companyId, QObject *context, Start start)
{
    m_turns.add(companyId, {context, std::move(start)});
    startWaiting();
}

void ReadingQueue::startWaiting()
{
    m_turns.removeIf([](const Waiting &waiting) { return !waiting.context; });
    while (auto next = m_turns.take())
        run(next->first, std::move(next->second));
    while (giveWay()) { }
}

void ReadingQueue::run(const QString &companyId, Waiting waiting)
{
    // A job that gave way is found by its job object, unpaused, and its child resumed if it still
    // exists; nothing new starts.
    if (!waiting.start) {
        const auto gaveWay = std::find_if(m_started.begin(), m_started.end(),
                                          [&](const Started &started) { return started.job == waiting.context; });
        if (gaveWay != m_started.end()) {
            gaveWay->paused = false;
            if (gaveWay->child)
                gaveWay->child->resume();
        }
        return;
    }
    // The job's child lives as long as job does (DocumentReader kills it when its context goes),
    // and job as long as the context that asked for it.
    auto *job = new QObject(this);
    connect(job, &QObject::destroyed, this, [this, job] { ended(job); });
    // When the asking context goes, the job is deleted as well, and ended frees its place.
    connect(waiting.context, &QObject::destroyed, job, &QObject::deleteLater);
    m_started.append({job, companyId, waiting.start(job)});
}

bool ReadingQueue::giveWay()
{
    if (m_sharing != Sharing::GiveWay)
        return false;
    const auto paused =
        std::count_if(m_started.cbegin(), m_started.cend(), [](const Started &started) { return started.paused; });
    const std::optional<QString> newcomer = m_turns.nextToTakeOver(&ReadingQueue::isNewcomer);
    // A newcomer may take over only while fewer than kReaders jobs are paused.
    Started *yielding = paused < kReaders && newcomer ? nextToGiveWay() : nullptr;
    if (!yielding)
        return false;
    yielding->child->pause();
    yielding->paused = true;
    // The paused job rejoins its company's waiting jobs with no start, so taking it later resumes
    // it; the newcomer's entry comes back to run now.
    Waiting next = m_turns.handOver(yielding->companyId, {yielding->job, {}}, *newcomer);
    run(*newcomer, std::move(next));
    return true;
}

ReadingQueue::Started *ReadingQueue::nextToGiveWay()
{
    Started *next = nullptr;
    std::pair<int, int> nextOrder;
    for (Started &started : m_started) {
        const int jobs = m_turns.jobs(started.companyId);
        if (jobs < 2 || !started.child || !started.child->canPause())
            continue;
        // Compared by job count first, then processor time: a running job of a company with 3 jobs
        // gives way before one of a company with 2, whatever their times.
        const std::pair order(jobs, started.child->processorMs());
        if (!next || order > nextOrder) {
            next = &started;
            nextOrder = order;
        }
    }
    return next;
}

void ReadingQueue::ended(QObject *job)
{
    const auto started =
        std::find_if(m_started.cbegin(), m_started.cend(), [job](const Started &each) { return each.job == job; });
    if (started == m_started.cend())
        return;
    // A job that gave way and has not gone on holds no place: it waits among its company's jobs,
    // and goes from there with its context.
    const bool heldPlace = !started->paused;
    const QString companyId = started->companyId;
    m_started.erase(started);
    if (heldPlace)
        m_turns.release(companyId);
    startWaiting();
}
