#include "documents/reading_queue.h"

#include <algorithm>

ReadingQueue::ReadingQueue(const DocumentReader::Budget &budget, Sharing sharing, QObject *parent)
    : QObject(parent)
    , m_reader(budget)
    , m_sharing(sharing)
    , m_turns(kReaders, sharing == Sharing::GiveWay ? kReaders : 1)
{
}

void ReadingQueue::read(const QString &companyId, const DocumentReader::Source &source, QObject *context,
                        DocumentReader::Done done)
{
    queue(companyId, context,
          [this, source, context = QPointer<QObject>(context), done = std::move(done)](QObject *job) {
              return m_reader.read(source, job, [context, done, job](const DocumentReader::Result &result) {
                  if (context)
                      done(result);
                  job->deleteLater();
              });
          });
}

void ReadingQueue::check(const QString &companyId, QByteArrayView pdf, std::shared_ptr<const void> holder,
                         QObject *context, DocumentReader::Checked done)
{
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
    connect(waiting.context, &QObject::destroyed, job, &QObject::deleteLater);
    m_started.append({job, companyId, waiting.start(job)});
}

bool ReadingQueue::giveWay()
{
    if (m_sharing != Sharing::GiveWay)
        return false;
    const auto paused =
        std::count_if(m_started.cbegin(), m_started.cend(), [](const Started &started) { return started.paused; });
    // Only a job that has not started yet makes another give way: one that gave way itself waits
    // for its company's turn.
    const std::optional<QString> waiter =
        m_turns.nextWithoutPlace([](const Waiting &waiting) { return bool(waiting.start); });
    Started *yielding = paused < kReaders && waiter ? nextToGiveWay() : nullptr;
    if (!yielding)
        return false;
    yielding->child->pause();
    yielding->paused = true;
    yielding->gaveWay = true;
    Waiting next = m_turns.handOver(yielding->companyId, {yielding->job, {}}, *waiter);
    run(*waiter, std::move(next));
    return true;
}

ReadingQueue::Started *ReadingQueue::nextToGiveWay()
{
    const auto runningOf = [this](const QString &companyId) {
        return std::count_if(m_started.cbegin(), m_started.cend(),
                             [&](const Started &started) { return started.companyId == companyId && !started.paused; });
    };
    Started *next = nullptr;
    for (Started &started : m_started) {
        if (started.gaveWay || !started.child || !started.child->canPause())
            continue;
        if (!next
            || std::pair(runningOf(started.companyId), started.child->processorMs())
                > std::pair(runningOf(next->companyId), next->child->processorMs()))
            next = &started;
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
