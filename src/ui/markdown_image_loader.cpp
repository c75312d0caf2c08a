/*
 * Fetches images over a network access manager, keeps the decoded ones in a QCache weighed in
 * kilobytes and remembers failed addresses in a set so they are never asked for again. request()
 * filters the address against acceptance, the cache, the in-flight set and the failed set; the
 * reply's finished handler then caches the image and emits imageLoaded, or marks the address
 * failed and emits imageFailed. One shared loader lives in a file-level pointer, made on first use
 * and cleared when that loader is destroyed.
 */
#include "ui/markdown_image_loader.h"

#include "core/secure_web_address.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
MarkdownImageLoader *g_sharedLoader = nullptr;
}

// A manager made here has this loader as its parent, so it is deleted along with it.
MarkdownImageLoader::MarkdownImageLoader(QNetworkAccessManager *network, QObject *parent, Addresses addresses)
    : QObject(parent)
    , m_network(network ? network : new QNetworkAccessManager(this))
    , m_addresses(addresses)
    , m_cache(kCacheKilobytes)
{
}

MarkdownImageLoader::~MarkdownImageLoader()
{
    // Clearing the pointer keeps shared() from handing out a destroyed loader; the next call makes
    // a fresh one.
    if (g_sharedLoader == this)
        g_sharedLoader = nullptr;
}

bool MarkdownImageLoader::isLoadable(const QUrl &url)
{
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
}

bool MarkdownImageLoader::accepts(const QUrl &url) const
{
    return m_addresses == Addresses::httpsOrLoopback ? isSecureWebAddress(url) : isLoadable(url);
}

std::optional<QImage> MarkdownImageLoader::cached(const QUrl &url) const
{
    if (const QImage *image = m_cache.object(url))
        return *image;
    return std::nullopt;
}

bool MarkdownImageLoader::hasFailed(const QUrl &url) const
{
    // Addresses the loader would refuse count as failed too, so callers handle them like broken
    // images and never request them.
    return m_failed.contains(url) || !accepts(url);
}

void MarkdownImageLoader::request(const QUrl &url)
{
    // Each address is fetched at most once at a time; repeated calls while it is loading, cached
    // or failed do nothing.
    if (!accepts(url) || m_cache.contains(url) || m_inFlight.contains(url) || m_failed.contains(url))
        return;
    m_inFlight.insert(url);
    QNetworkRequest request(url);
    // Never follow a redirect from https to plain http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(kTransferTimeoutMilliseconds);
    QNetworkReply *reply = m_network->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        // The reply is deleted later, not here, because it is still emitting the signal being
        // handled.
        reply->deleteLater();
        m_inFlight.remove(url);
        QImage image;
        if (reply->error() == QNetworkReply::NoError)
            image.loadFromData(reply->readAll());
        // A network error and data that does not decode both end here, leaving a null image.
        if (image.isNull()) {
            m_failed.insert(url);
            Q_EMIT imageFailed(url);
            return;
        }
        // Example: a 100×100 ARGB32 image is 40,000 bytes, which gives a cost of 39; tiny images
        // still cost 1.
        const qsizetype kilobytes = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
        // QCache refuses, and deletes, an object whose cost exceeds its whole capacity of 65,536
        // kilobytes.
        if (!m_cache.insert(url, new QImage(std::move(image)), kilobytes)) {
            // Larger than the whole cache: treat it as one that cannot be shown.
            m_failed.insert(url);
            Q_EMIT imageFailed(url);
            return;
        }
        Q_EMIT imageLoaded(url);
    });
}

MarkdownImageLoader *MarkdownImageLoader::shared()
{
    // With the application as its parent, this loader is deleted at shutdown, and its destructor
    // then resets the pointer.
    if (!g_sharedLoader)
        g_sharedLoader = new MarkdownImageLoader(nullptr, QCoreApplication::instance());
    return g_sharedLoader;
}

void MarkdownImageLoader::setShared(MarkdownImageLoader *loader)
{
    g_sharedLoader = loader;
}
