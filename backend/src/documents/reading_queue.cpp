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
          [this, source, context = QPointer<QObject>(context), done = std::move(done)](std::function<void()> ended) {
              m_reader.read(source, this, [context, done, ended](const DocumentReader::Result &result) {
                  if (context)
                      done(result);
                  ended();
              });
          });
}

void ReadingQueue::check(const QString &companyId, QByteArrayView pdf, std::shared_ptr<const void> holder,
                         QObject *context, DocumentReader::Checked done)
{
    queue(companyId, context,
          [this, pdf, holder = std::move(holder), context = QPointer<QObject>(context),
           done = std::move(done)](std::function<void()> ended) {
              m_reader.check(pdf, this, [context, done, ended](const std::optional<QString> &problem) {
                  if (context)
                      done(problem);
                  ended();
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
        next->second.start([this, companyId = next->first] {
            m_turns.release(companyId);
            startWaiting();
        });
    }
}
