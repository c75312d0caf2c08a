#pragma once

#include "extracted_document.h"
#include "knowledge_content.h"
#include "knowledge_store.h"
#include "page_fetcher.h"

#include <QHash>
#include <QObject>
#include <QThreadPool>

#include <functional>

class KnowledgeSearch;

// Turns the content of knowledge items into indexed passages off the request's path: files
// are read on worker threads, web addresses are fetched (with the pages they link to, when the
// item asks for that) and then read there too. The passages replace the item's earlier ones
// only while the item still has the content they were made from, so a slow job never
// overwrites a newer upload or address. A page that cannot be fetched leaves the item's
// earlier passages in place.
class KnowledgeIndexer : public QObject {
    Q_OBJECT

public:
    static constexpr int kMaximumLinkedPages = 10;

    KnowledgeIndexer(const KnowledgeStore &store, const KnowledgeSearch &search, QObject *parent = nullptr);
    // Waits for the reading under way; its results are dropped.
    ~KnowledgeIndexer() override;

    void indexFile(const QString &itemId, qint64 version, KnowledgeContent::Kind kind, const QByteArray &bytes);
    void indexAddress(const QString &itemId, const KnowledgeStore::Content &content);
    // Reads and indexes at once, on this thread (the demo data).
    void indexNow(const QString &itemId, qint64 version, const ExtractedDocument &document);

Q_SIGNALS:
    // A job for the item has ended, whether or not it changed the index.
    void itemFinished(const QString &itemId);

private:
    struct AddressJob {
        quint64 serial = 0;
        qint64 version = 0;
        QUrl base;
        bool discover = false;
        QList<QUrl> listedPages;
        QList<QUrl> queue;
        std::optional<QStringList> discoveredPages;
        ExtractedDocument document;
    };

    void readThen(KnowledgeContent::Kind kind, const PageFetcher::Page &page,
                  std::function<void(const ExtractedDocument &)> then);
    void fetchPage(const QString &itemId, quint64 serial, const QUrl &address, bool isBase);
    void pageFetched(const QString &itemId, quint64 serial, bool isBase, const PageFetcher::Page &page);
    void pageRead(const QString &itemId, quint64 serial, bool isBase, const QUrl &address,
                  const ExtractedDocument &document);
    void fetchNextPage(const QString &itemId, quint64 serial);
    AddressJob *job(const QString &itemId, quint64 serial);
    void finish(const QString &itemId);
    static void guarded(const std::function<void()> &step);

    const KnowledgeStore &m_store;
    const KnowledgeSearch &m_search;
    PageFetcher m_fetcher;
    QHash<QString, AddressJob> m_addressJobs;
    quint64 m_lastSerial = 0;
    QThreadPool m_readers;
};
