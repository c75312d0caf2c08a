/*
 * Turns knowledge items into search passages. A file's bytes are kept among pending uploads and
 * read once its row is committed. An address item gets an AddressJob that fetches its base page,
 * then listed or linked same-host pages, appending their text to the base document. The text is
 * split into passages and written by the background writer, only while the item still has the
 * version the work began with. m_addressJobs and m_fileReadings hold one entry per item, so newer
 * work replaces older work, and address callbacks carry a serial to tell whether their job is
 * still current.
 */
#include "knowledge/knowledge_indexer.h"

#include "documents/pdf_reader.h"
#include "knowledge/knowledge_search.h"
#include "language/passage_splitter.h"
#include "storage/database.h"

#include <QLocale>
#include <QPointer>
#include <QSet>

#include <cstdio>

namespace {

// The pages a base page links to on its own host, without the base itself, in page order.
QList<QUrl> linkedPages(const QUrl &base, const QList<QUrl> &links)
{
    QList<QUrl> pages;
    QSet<QString> seen{base.adjusted(QUrl::StripTrailingSlash).toString()};
    for (const QUrl &link : links) {
        const QString key = link.adjusted(QUrl::StripTrailingSlash).toString();
        if (link.host().compare(base.host(), Qt::CaseInsensitive) != 0 || seen.contains(key))
            continue;
        seen.insert(key);
        pages.append(link);
        // Stops at the cap, so pages the base links to beyond it are never fetched.
        if (pages.size() == KnowledgeIndexer::kMaximumLinkedPages)
            break;
    }
    return pages;
}

// What a write of passages says about the item's text.
enum class Written {
    Read,    // all the text read: the item is indexed, or failed when there was none
    Cut,     // the text read, with a cap's part left out
    Cleared, // nothing read: the earlier passages go, what became of the text is recorded elsewhere
};

Written writtenFrom(const ExtractedDocument &document)
{
    return document.isCut() ? Written::Cut : Written::Read;
}

void recordIndexing(const KnowledgeStore &store, const QString &itemId, qint64 version, bool hasPassages,
                    Written written)
{
    if (written == Written::Cleared)
        return;
    // Having no passages outweighs a cut, so an empty cut document is recorded as Failed.
    if (!hasPassages) {
        store.setIndexing(itemId, version, KnowledgeStore::Indexing::Failed,
                          QStringLiteral("No text was found in the document: a scanned page or an image holds "
                                         "none that can be read"));
    } else if (written == Written::Cut) {
        store.setIndexing(itemId, version, KnowledgeStore::Indexing::Cut,
                          QStringLiteral("Only the first part of the text was added: it is longer than %1 "
                                         "characters or %2 pages")
                              .arg(QLocale(QLocale::English).toString(qlonglong(ExtractedDocument::kMaximumCharacters)),
                                   QLocale(QLocale::English).toString(qlonglong(PdfReader::kMaximumPages))));
    } else {
        store.setIndexing(itemId, version, KnowledgeStore::Indexing::Indexed);
    }
}

// Replaces the item's passages and records what became of its text, while the item still has
// the content of the version; alongside is written with the swap to the new passages (or alone,
// when there is none).
void writePassages(const KnowledgeStore &store, const KnowledgeSearch &search, const QString &itemId, qint64 version,
                   const QList<PassageSplitter::Passage> &passages, Written written,
                   const std::function<void()> &alongside = {})
{
    // When the item no longer has this version, nothing is written but alongside still runs, so a
    // replaced file's pending upload is still dropped.
    const auto companyId = store.companyWhileCurrent(itemId, version);
    if (!companyId) {
        if (alongside)
            alongside();
        return;
    }
    search.replaceItemPassages(itemId, *companyId, passages, [&] {
        if (alongside)
            alongside();
        // The version is checked again inside the swap, since the item may have changed after the
        // first check; the callback then returns false and records nothing.
        if (!store.companyWhileCurrent(itemId, version))
            return false;
        recordIndexing(store, itemId, version, !passages.isEmpty(), written);
        return true;
    });
}

} // namespace

KnowledgeIndexer::KnowledgeIndexer(const KnowledgeStore &store, const KnowledgeSearch &search,
                                   const PendingUploads &uploads, BackgroundWriter &writer,
                                   const DocumentReader::Budget &budget, FetchTargets fetchTargets, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_search(search)
    , m_uploads(uploads)
    , m_writer(writer)
    , m_fetcher(fetchTargets)
    , m_reading(budget, ReadingQueue::Sharing::OneEach)
    , m_checking(budget, ReadingQueue::Sharing::GiveWay)
{
}

void KnowledgeIndexer::indexFile(const QString &itemId, qint64 version, KnowledgeContent::Kind kind,
                                 QByteArrayView bytes)
{
    // Ends any address job of the item, so its later page callbacks find no job and stop.
    m_addressJobs.remove(itemId);
    const PendingUploads::Upload upload{itemId, version, kind};
    // Read once the file's row is committed: a rolled-back upload leaves the item's older file
    // waiting, and its reading going on.
    m_uploads.keep(upload, bytes, [indexer = QPointer<KnowledgeIndexer>(this), upload] {
        if (indexer)
            indexer->readFile(upload);
    });
}

void KnowledgeIndexer::checkPdf(const QString &companyId, QByteArrayView pdf, std::shared_ptr<const void> holder,
                                QObject *context, DocumentReader::Checked done)
{
    m_checking.check(companyId, pdf, std::move(holder), context, std::move(done));
}

void KnowledgeIndexer::resume()
{
    // At start, passages left hidden are removed and pending uploads tidied first; then every
    // pending file and every pending address is queued again.
    m_search.removeHiddenPassages();
    m_uploads.tidy();
    for (const PendingUploads::Upload &upload : m_uploads.all())
        readFile(upload);
    for (const auto &[itemId, content] : m_store.pendingAddresses())
        indexAddress(itemId, content);
}

void KnowledgeIndexer::removeFiles(const QString &itemId)
{
    // stopReadingFile runs as the callback of discardAll, guarded against a destroyed indexer.
    m_uploads.discardAll(itemId, [indexer = QPointer<KnowledgeIndexer>(this), itemId] {
        if (indexer)
            indexer->stopReadingFile(itemId);
    });
}

void KnowledgeIndexer::stopReadingFile(const QString &itemId)
{
    // take yields null when no reading is registered, and deleting null does nothing.
    delete m_fileReadings.take(itemId);
}

void KnowledgeIndexer::readFile(const PendingUploads::Upload &upload)
{
    // A newer file of the item takes the place of the one being read.
    stopReadingFile(upload.itemId);
    // A file whose item has moved to another version, or no longer exists, is dropped and
    // discarded without being read.
    const auto companyId = m_store.companyWhileCurrent(upload.itemId, upload.version);
    if (!companyId) {
        m_uploads.drop(upload.itemId, upload.version);
        m_uploads.discard(upload.itemId, upload.version);
        return;
    }
    DocumentReader::Source source;
    source.kind = upload.kind;
    source.file = m_uploads.fileOf(upload.itemId, upload.version);
    // The file is read when its turn comes, and kept until its passages are written.
    auto *reading = new QObject(this);
    m_fileReadings.insert(upload.itemId, reading);
    readThen(*companyId, source, reading,
             [this, itemId = upload.itemId, version = upload.version](const DocumentReader::Result &result) {
                 // The entry is unregistered before the result is handled, so it never outlives
                 // its reading.
                 stopReadingFile(itemId);
                 fileRead(itemId, version, result);
             });
}

void KnowledgeIndexer::fileRead(const QString &itemId, qint64 version, const DocumentReader::Result &result)
{
    // On success, the pending upload's row is dropped in the same write as the passages, and its
    // file is discarded only if that write succeeded.
    if (!result.refusal) {
        indexInBackground(
            itemId, version, result.document,
            [itemId, version](const Database &database) { PendingUploads(database).drop(itemId, version); },
            [this, itemId, version] { m_uploads.discard(itemId, version); });
        return;
    }
    // The item's earlier passages describe a file it no longer has.
    clearPassages(itemId, version);
    m_store.setIndexing(itemId, version, KnowledgeStore::Indexing::Refused, *result.refusal);
    m_uploads.drop(itemId, version);
    m_uploads.discard(itemId, version);
    finish(itemId);
}

void KnowledgeIndexer::indexAddress(const QString &itemId, const KnowledgeStore::Content &content)
{
    AddressJob job;
    // Each job gets a new serial. For example, if job 4 of an item is replaced by job 5, a page of
    // job 4 arriving later finds serial 5 and is ignored.
    job.serial = ++m_lastSerial;
    job.companyId = content.companyId;
    job.version = content.version;
    job.base = QUrl(content.baseUrl);
    job.discover = content.discoverSubUrls;
    for (const QString &page : content.subUrls)
        job.listedPages.append(QUrl(page));
    m_addressJobs.insert(itemId, job);
    // The base page is fetched first, and its reading decides which pages follow.
    fetchPage(itemId, job.serial, job.base, true);
}

void KnowledgeIndexer::indexNow(const QString &itemId, qint64 version, const ExtractedDocument &document)
{
    // Splits and writes on the calling thread rather than through the background writer, then
    // announces the passages.
    writePassages(m_store, m_search, itemId, version, PassageSplitter::split(document), writtenFrom(document));
    announcePassages(itemId, version);
}

void KnowledgeIndexer::clearPassages(const QString &itemId, qint64 version)
{
    // Writes an empty passage list and records no indexing state; the caller records what became
    // of the text.
    writePassages(m_store, m_search, itemId, version, {}, Written::Cleared);
}

void KnowledgeIndexer::indexInBackground(const QString &itemId, qint64 version, const ExtractedDocument &document,
                                         BackgroundWriter::Write more, std::function<void()> written)
{
    m_writer.run(
        [itemId, version, document, more = std::move(more)](const Database &) -> BackgroundWriter::Write {
            const QList<PassageSplitter::Passage> passages = PassageSplitter::split(document);
            return [itemId, version, passages, written = writtenFrom(document), more](const Database &database) {
                writePassages(KnowledgeStore(database), KnowledgeSearch(database), itemId, version, passages, written,
                              [&] {
                                  if (more)
                                      more(database);
                              });
            };
        },
        this,
        [this, itemId, version, written = std::move(written)](bool ok) {
            // written and the announcement follow only a successful write, while finish is emitted
            // either way.
            if (ok) {
                if (written)
                    written();
                guarded([&] { announcePassages(itemId, version); });
            }
            finish(itemId);
        });
}

void KnowledgeIndexer::readThen(const QString &companyId, const DocumentReader::Source &source, QObject *context,
                                std::function<void(const DocumentReader::Result &)> then)
{
    // The reader's callback is guarded because it runs from the event loop.
    m_reading.read(companyId, source, context,
                   [then = std::move(then)](const DocumentReader::Result &result) { guarded([&] { then(result); }); });
}

void KnowledgeIndexer::fetchPage(const QString &itemId, quint64 serial, const QUrl &address, bool isBase)
{
    // Callers fetch only for a job just inserted or just found by job(), so current is not null
    // here.
    const AddressJob *current = job(itemId, serial);
    m_fetcher.fetch(current->companyId, address, this, [this, itemId, serial, isBase](const PageFetcher::Page &page) {
        guarded([&] { pageFetched(itemId, serial, isBase, page); });
    });
}

void KnowledgeIndexer::pageFetched(const QString &itemId, quint64 serial, bool isBase, const PageFetcher::Page &page)
{
    if (!job(itemId, serial))
        return;
    // A failed fetch, or a page whose kind ofPage cannot tell, counts as a failure and carries the
    // fetcher's refusal when it gave one.
    const auto kind = page.ok ? KnowledgeContent::ofPage(page.contentType, page.body) : std::nullopt;
    if (!kind) {
        pageFailed(itemId, serial, isBase,
                   page.refusal.isEmpty() ? QStringLiteral("The page could not be fetched or holds no readable text")
                                          : page.refusal);
        return;
    }
    DocumentReader::Source source;
    source.kind = *kind;
    source.bytes = page.body;
    source.contentType = page.contentType;
    source.address = page.address;
    readThen(job(itemId, serial)->companyId, source, this,
             [this, itemId, serial, isBase, address = page.address](const DocumentReader::Result &result) {
                 pageRead(itemId, serial, isBase, address, result);
             });
}

void KnowledgeIndexer::pageFailed(const QString &itemId, quint64 serial, bool isBase, const QString &why)
{
    // A failing sub-page is skipped. A failing base page ends the job, records the item as Refused
    // with the reason, and finishes it.
    if (!isBase) {
        fetchNextPage(itemId, serial);
        return;
    }
    const AddressJob done = m_addressJobs.take(itemId);
    m_store.setIndexing(itemId, done.version, KnowledgeStore::Indexing::Refused, why);
    finish(itemId);
}

void KnowledgeIndexer::pageRead(const QString &itemId, quint64 serial, bool isBase, const QUrl &address,
                                const DocumentReader::Result &result)
{
    AddressJob *current = job(itemId, serial);
    if (!current)
        return;
    if (result.refusal) {
        pageFailed(itemId, serial, isBase, *result.refusal);
        return;
    }
    const ExtractedDocument &document = result.document;
    if (isBase) {
        current->document = document;
        // Listed pages take precedence over discovery. Without discover the queue stays empty and
        // only the base page is indexed; discoveredPages is set only when links were searched.
        if (current->discover && !current->listedPages.isEmpty()) {
            current->queue = current->listedPages;
        } else if (current->discover) {
            current->queue = linkedPages(address, document.links());
            QStringList found;
            for (const QUrl &page : std::as_const(current->queue))
                found.append(page.toString());
            current->discoveredPages = found;
        }
    } else {
        // Each sub-page is appended under its title, or under its address when it has no title.
        current->document.append(document, document.title().isEmpty() ? address.toString() : document.title());
    }
    fetchNextPage(itemId, serial);
}

void KnowledgeIndexer::fetchNextPage(const QString &itemId, quint64 serial)
{
    AddressJob *current = job(itemId, serial);
    if (!current)
        return;
    if (!current->queue.isEmpty()) {
        fetchPage(itemId, serial, current->queue.takeFirst(), false);
        return;
    }
    // The job leaves the map before the write, so a new job for the item may start while the write
    // runs. Discovered pages are stored in the same write as the passages.
    const AddressJob done = m_addressJobs.take(itemId);
    indexInBackground(itemId, done.version, done.document,
                      [itemId, version = done.version, pages = done.discoveredPages](const Database &database) {
                          if (pages)
                              KnowledgeStore(database).setDiscoveredSubUrls(itemId, version, *pages);
                      });
}

KnowledgeIndexer::AddressJob *KnowledgeIndexer::job(const QString &itemId, quint64 serial)
{
    const auto found = m_addressJobs.find(itemId);
    // A job counts only when both the item and the serial match, so a replaced job yields null.
    return found != m_addressJobs.end() && found->serial == serial ? &found.value() : nullptr;
}

void KnowledgeIndexer::guarded(const std::function<void()> &step)
{
    // Runs from the event loop, which an exception must never reach.
    try {
        // Only std::exception is caught; its message goes to stderr and the rest of the step is
        // abandoned.
        step();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Indexing a knowledge item failed: %s\n", error.what());
    }
}

void KnowledgeIndexer::announcePassages(const QString &itemId, qint64 version)
{
    // Announced only while the item still has this version.
    if (const auto companyId = m_store.companyWhileCurrent(itemId, version))
        Q_EMIT passagesWritten(*companyId);
}

void KnowledgeIndexer::finish(const QString &itemId)
{
    Q_EMIT itemFinished(itemId);
}
