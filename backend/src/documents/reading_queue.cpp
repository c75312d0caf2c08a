#include "documents/reading_queue.h"

ReadingQueue::ReadingQueue(const DocumentReader::Budget &budget, QObject *parent)
    : QObject(parent)
    , m_reader(budget)
    , m_turns(kReaders, 1)
{
}

void ReadingQueue::read(const QString &companyId, const DocumentReader::Source &source, QObject *context,
                        DocumentReader::Done done)
{
    queue(companyId, context,
          [this, source, context = QPointer<QObject>(context), done = std::move(done)](QObject *job) {
              m_reader.read(source, job, [context, done, job](const DocumentReader::Result &result) {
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
              m_reader.check(pdf, job, [context, done, job](const std::optional<QString> &problem) {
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
    while (auto next = m_turns.take()) {
        // The job's child lives as long as job does (DocumentReader kills it when its context
        // goes), and job as long as the context that asked for it.
        auto *job = new QObject(this);
        connect(job, &QObject::destroyed, this, [this, companyId = next->first] {
            m_turns.release(companyId);
            startWaiting();
        });
        connect(next->second.context, &QObject::destroyed, job, &QObject::deleteLater);
        next->second.start(job);
    }
}
