/*
 * Feeds documents to one DocumentReader, at most kReaders at a time and never two of one company
 * at once. read queues an entry and tries to start it. Each finished reading frees its company and
 * tries again, so entries start in arrival order except where their company is busy.
 */
#include "reading_queue.h"

ReadingQueue::ReadingQueue(const DocumentReader::Budget &budget, QObject *parent)
    : QObject(parent)
    , m_reader(budget)
{
}

void ReadingQueue::read(const QString &companyId, const DocumentReader::Source &source, QObject *context,
                        DocumentReader::Done done)
{
    m_waiting.append({companyId, source, context, std::move(done)});
    startWaiting();
}

void ReadingQueue::startWaiting()
{
    // Entries whose context is gone are dropped before they can take a reader.
    m_waiting.removeIf([](const Waiting &waiting) { return !waiting.context; });
    for (qsizetype index = 0; index < m_waiting.size() && m_reading.size() < kReaders;) {
        // A busy company's entry stays where it is and the scan moves on, so another company's
        // document can start first.
        if (m_reading.contains(m_waiting.at(index).companyId)) {
            ++index;
            continue;
        }
        // takeAt removes the entry, so index already points at the next one and is not advanced.
        Waiting next = m_waiting.takeAt(index);
        m_reading.insert(next.companyId);
        m_reader.read(next.source, this,
                      [this, companyId = next.companyId, context = next.context,
                       done = std::move(next.done)](const DocumentReader::Result &result) {
                          m_reading.remove(companyId);
                          // The QPointer is null once context is destroyed, so done is skipped,
                          // but the company is still freed and the queue moves on.
                          if (context)
                              done(result);
                          startWaiting();
                      });
    }
}
