/*
 * Turns file bytes or fetched web pages into ExtractedDocuments on a pool of two threads. Each
 * result returns to this object's thread through a queued call, where it is split into passages
 * that replace the item's passages only while the store still has that version. An address job is
 * chained fetchPage → pageFetched → readThen → pageRead → fetchNextPage, one page at a time, until
 * its queue is empty, and then indexed at once. Each job carries a serial, so callbacks of a job
 * that was replaced or removed find no matching job and stop.
 */
#include "knowledge_indexer.h"

#include "knowledge_search.h"
#include "passage_splitter.h"

#include <QSet>

#include <cstdio>

namespace {

constexpr int kReaderThreads = 2;

// The pages a base page links to on its own host, without the base itself, in page order.
QList<QUrl> linkedPages(const QUrl &base, const QList<QUrl> &links)
{
    QList<QUrl> pages;
    // The base goes into seen so links back to itself are skipped. Trailing slashes are stripped,
    // so "/docs" and "/docs/" count as one page. Only hosts are compared, case-insensitively, and
    // collection stops after kMaximumLinkedPages (10).
    QSet<QString> seen{base.adjusted(QUrl::StripTrailingSlash).toString()};
    for (const QUrl &link : links) {
        const QString key = link.adjusted(QUrl::StripTrailingSlash).toString();
        if (link.host().compare(base.host(), Qt::CaseInsensitive) != 0 || seen.contains(key))
            continue;
        seen.insert(key);
        pages.append(link);
        if (pages.size() == KnowledgeIndexer::kMaximumLinkedPages)
            break;
    }
    return pages;
}

} // namespace

KnowledgeIndexer::KnowledgeIndexer(const KnowledgeStore &store, const KnowledgeSearch &search, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_search(search)
{
    m_readers.setMaxThreadCount(kReaderThreads);
}

KnowledgeIndexer::~KnowledgeIndexer()
{
    // Waits for the worker tasks, so none still runs against this object while its members are
    // destroyed.
    m_readers.waitForDone();
}

void KnowledgeIndexer::indexFile(const QString &itemId, qint64 version, KnowledgeContent::Kind kind,
                                 const QByteArray &bytes)
{
    // Removing the address job makes any fetch still in flight for the item stop at its next
    // serial check. A file job has no serial and relies on the version check in indexNow.
    m_addressJobs.remove(itemId);
    readThen(kind, {{}, {}, bytes, true}, [this, itemId, version](const ExtractedDocument &document) {
        indexNow(itemId, version, document);
        finish(itemId);
    });
}

void KnowledgeIndexer::indexAddress(const QString &itemId, const KnowledgeStore::Content &content)
{
    AddressJob job;
    // A new job replaces the item's earlier one in the hash, and its higher serial makes the old
    // callbacks no-ops.
    job.serial = ++m_lastSerial;
    job.version = content.version;
    job.base = QUrl(content.baseUrl);
    job.discover = content.discoverSubUrls;
    for (const QString &page : content.subUrls)
        job.listedPages.append(QUrl(page));
    m_addressJobs.insert(itemId, job);
    fetchPage(itemId, job.serial, job.base, true);
}

void KnowledgeIndexer::indexNow(const QString &itemId, qint64 version, const ExtractedDocument &document)
{
    // companyWhileCurrent gives no company once the item has moved past this version or is gone,
    // and then nothing is written.
    if (const auto companyId = m_store.companyWhileCurrent(itemId, version))
        m_search.replaceItemPassages(itemId, *companyId, PassageSplitter::split(document));
}

void KnowledgeIndexer::readThen(KnowledgeContent::Kind kind, const PageFetcher::Page &page,
                                std::function<void(const ExtractedDocument &)> then)
{
    m_readers.start([this, kind, page, then = std::move(then)] {
        const ExtractedDocument document = KnowledgeContent::read(kind, page.body, page.contentType, page.address);
        // The document is copied into a call queued to this object's thread, where guarded()
        // catches any exception from then.
        QMetaObject::invokeMethod(
            this, [this, then, document] { guarded([&] { then(document); }); }, Qt::QueuedConnection);
    });
}

void KnowledgeIndexer::fetchPage(const QString &itemId, quint64 serial, const QUrl &address, bool isBase)
{
    m_fetcher.fetch(address, this, [this, itemId, serial, isBase](const PageFetcher::Page &page) {
        guarded([&] { pageFetched(itemId, serial, isBase, page); });
    });
}

void KnowledgeIndexer::pageFetched(const QString &itemId, quint64 serial, bool isBase, const PageFetcher::Page &page)
{
    if (!job(itemId, serial))
        return;
    // No kind means either a failed fetch or content that cannot be read. A failed base ends the
    // job without indexing, leaving earlier passages. A failed linked page is skipped.
    const auto kind = page.ok ? KnowledgeContent::ofPage(page.contentType, page.body) : std::nullopt;
    if (!kind) {
        if (isBase) {
            m_addressJobs.remove(itemId);
            finish(itemId);
        } else {
            fetchNextPage(itemId, serial);
        }
        return;
    }
    readThen(*kind, page, [this, itemId, serial, isBase, address = page.address](const ExtractedDocument &document) {
        pageRead(itemId, serial, isBase, address, document);
    });
}

void KnowledgeIndexer::pageRead(const QString &itemId, quint64 serial, bool isBase, const QUrl &address,
                                const ExtractedDocument &document)
{
    AddressJob *current = job(itemId, serial);
    if (!current)
        return;
    if (isBase) {
        current->document = document;
        // Listed pages take precedence over discovery. Without discover the queue stays empty and
        // only the base is indexed.
        if (current->discover && !current->listedPages.isEmpty()) {
            current->queue = current->listedPages;
        } else if (current->discover) {
            current->queue = linkedPages(address, document.links());
            QStringList found;
            for (const QUrl &page : std::as_const(current->queue))
                found.append(page.toString());
            // discoveredPages is set only when the links were found here, and fetchNextPage saves
            // them to the store.
            current->discoveredPages = found;
        }
    } else {
        // Each linked page is appended under its title, or under its address when it has no title.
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
    // The job is taken out before indexing, so no later callback can find it.
    const AddressJob done = m_addressJobs.take(itemId);
    indexNow(itemId, done.version, done.document);
    if (done.discoveredPages)
        m_store.setDiscoveredSubUrls(itemId, done.version, *done.discoveredPages);
    finish(itemId);
}

KnowledgeIndexer::AddressJob *KnowledgeIndexer::job(const QString &itemId, quint64 serial)
{
    const auto found = m_addressJobs.find(itemId);
    return found != m_addressJobs.end() && found->serial == serial ? &found.value() : nullptr;
}

void KnowledgeIndexer::guarded(const std::function<void()> &step)
{
    // Runs from the event loop, which an exception must never reach.
    try {
        step();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Indexing a knowledge item failed: %s\n", error.what());
    }
}

void KnowledgeIndexer::finish(const QString &itemId)
{
    Q_EMIT itemFinished(itemId);
}
