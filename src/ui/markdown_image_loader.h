#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// Loads the images that Markdown texts show: https addresses only, each fetched once and kept
// in a memory cache of limited size. Addresses that failed are not asked for again.
class MarkdownImageLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTransferTimeoutMilliseconds = 30'000;
    static constexpr qsizetype kCacheKilobytes = 64 * 1024;

    // The network manager is not owned and must outlive the loader.
    explicit MarkdownImageLoader(QNetworkAccessManager &network, QObject *parent = nullptr);

    static bool isLoadable(const QUrl &url);

    std::optional<QImage> cached(const QUrl &url) const;
    // Starts fetching an address that is loadable, not cached, not failed and not on its way.
    void request(const QUrl &url);

    // The loader the Markdown views share, registered by the composition root.
    static MarkdownImageLoader *shared();

Q_SIGNALS:
    void imageLoaded(const QUrl &url);

private:
    QNetworkAccessManager &m_network;
    QCache<QUrl, QImage> m_cache;
    QSet<QUrl> m_inFlight;
    QSet<QUrl> m_failed;
};
