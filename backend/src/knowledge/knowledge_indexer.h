#pragma once

#include "documents/extracted_document.h"
#include "documents/knowledge_content.h"
#include "documents/page_fetcher.h"
#include "documents/reading_queue.h"
#include "knowledge/knowledge_store.h"
#include "knowledge/pending_uploads.h"
#include "storage/background_writer.h"

#include <QHash>
#include <QObject>

#include <functional>

class KnowledgeSearch;

// Turns the content of knowledge items into indexed passages off the request's path: files
// wait on disk (PendingUploads) and are read in child processes within a budget, in turns of
// the companies (ReadingQueue); web addresses are fetched (with the pages they link to, when the
// item asks for that), in turns of the companies too, and then read the same way. Uploaded PDF
// files are checked in child processes as well, beside the readings, and a long check gives way
// to a company that has none running (ReadingQueue::Sharing). The text read is split
// into passages and written on the background thread (BackgroundWriter), never on the request
// thread. The passages replace the item's earlier ones only while the item still has the
// content they were made from, so a slow job never overwrites a newer upload or address. A
// page that cannot be fetched leaves the item's earlier passages in place. The item records
// what became of its text (indexed, cut, refused, failed when it held none); an uploaded file is
// kept until its text is indexed, and resume() takes up at start what a stop interrupted. The
// reading of a file the item no longer has (deleted, or given another file) stops at once and
// gives its reader to the next document.
class KnowledgeIndexer : public QObject
{
    Q_OBJECT

public:
    static constexpr int kMaximumLinkedPages = 10;

    KnowledgeIndexer(const KnowledgeStore &store, const KnowledgeSearch &search, const PendingUploads &uploads,
                     BackgroundWriter &writer, const DocumentReader::Budget &budget, FetchTargets fetchTargets,
                     QObject *parent = nullptr);

    // Keeps the file (in the caller's transaction) and queues its reading once that is committed.
    void indexFile(const QString &itemId, qint64 version, KnowledgeContent::Kind kind, QByteArrayView bytes);
    // Checks that the company's PDF file, which holder keeps, opens; done is called with what is
    // wrong with it, unless context is destroyed first.
    void checkPdf(const QString &companyId, QByteArrayView pdf, std::shared_ptr<const void> holder, QObject *context,
                  DocumentReader::Checked done);
    void indexAddress(const QString &itemId, const KnowledgeStore::Content &content);
    // Indexes text read already, at once (the demo data); a document without text leaves the
    // item failed.
    void indexNow(const QString &itemId, qint64 version, const ExtractedDocument &document);
    // Removes the item's passages at once (it lost the content they came from), recording
    // nothing about its text.
    void clearPassages(const QString &itemId, qint64 version);
    // Indexes again what was pending when the backend stopped (kept files and web items), and
    // removes the passages it left half-written.
    void resume();
    // First thing at start, before anything else writes: removes the upload files no waiting
    // upload names.
    void removeOrphanFiles() const { m_uploads.removeOrphans(); }
    // Once the removal of the item (the caller's transaction) is committed, removes its files:
    // none of them is read any more, and a reading under way stops.
    void removeFiles(const QString &itemId);
    // Pages fetched at once, all items together.
    void setMaximumFetches(int count) { m_fetcher.setMaximumConcurrentFetches(count); }

Q_SIGNALS:
    // A job for the item has ended, whether or not it changed the index.
    void itemFinished(const QString &itemId);
    // An item of the company has new passages. Emitted inside the request's transaction when
    // the passages were written on the request thread: a reader elsewhere sees them once the
    // event loop is back.
    void passagesWritten(const QString &companyId);

private:
    struct AddressJob
    {
        quint64 serial = 0;
        QString companyId;
        qint64 version = 0;
        QUrl base;
        bool discover = false;
        QList<QUrl> listedPages;
        QList<QUrl> queue;
        std::optional<QStringList> discoveredPages;
        ExtractedDocument document;
    };

    void readFile(const PendingUploads::Upload &upload);
    // Stops the reading of the item's file, waiting or under way: nobody is called back.
    void stopReadingFile(const QString &itemId);
    void fileRead(const QString &itemId, qint64 version, const DocumentReader::Result &result);
    // Indexes the text read on the background thread, writing more there with the swap to the
    // new passages, calls written once that is stored, and then ends the item's job.
    void indexInBackground(const QString &itemId, qint64 version, const ExtractedDocument &document,
                           BackgroundWriter::Write more, std::function<void()> written = {});
    // Reads the source when its turn comes and hands the result on, unless `context` has gone.
    void readThen(const QString &companyId, const DocumentReader::Source &source, QObject *context,
                  std::function<void(const DocumentReader::Result &)> then);
    void fetchPage(const QString &itemId, quint64 serial, const QUrl &address, bool isBase);
    void pageFetched(const QString &itemId, quint64 serial, bool isBase, const PageFetcher::Page &page);
    void pageRead(const QString &itemId, quint64 serial, bool isBase, const QUrl &address,
                  const DocumentReader::Result &result);
    // A page that gives no text: the next one is fetched, or for the base page the job ends and
    // the item's earlier passages stay.
    void pageFailed(const QString &itemId, quint64 serial, bool isBase, const QString &why);
    void fetchNextPage(const QString &itemId, quint64 serial);
    AddressJob *job(const QString &itemId, quint64 serial);
    // Tells of the item's new passages, while it still has the content of the version.
    void announcePassages(const QString &itemId, qint64 version);
    void finish(const QString &itemId);
    static void guarded(const std::function<void()> &step);

    const KnowledgeStore &m_store;
    const KnowledgeSearch &m_search;
    const PendingUploads &m_uploads;
    BackgroundWriter &m_writer;
    PageFetcher m_fetcher;
    ReadingQueue m_reading;
    ReadingQueue m_checking;
    QHash<QString, AddressJob> m_addressJobs;
    // The context of each item's file reading, waiting or under way: deleting it stops that.
    QHash<QString, QObject *> m_fileReadings;
    quint64 m_lastSerial = 0;
};
