#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;

// Loads remote pictures (those Markdown texts show, the tutorial's): https addresses only (the
// tutorial's loader also takes http to this machine, where its pictures come from our own
// backend), each fetched once and kept in a memory cache of limited size. Addresses that failed
// are not asked for again.
class MarkdownImageLoader : public QObject
{
    Q_OBJECT

public:
    static constexpr int kTransferTimeoutMilliseconds = 30'000;
    static constexpr qsizetype kCacheKilobytes = 64 * 1024;

    enum class Addresses { httpsOnly, httpsOrLoopback };

    // Not owned; the loader makes its own when none is given.
    explicit MarkdownImageLoader(QNetworkAccessManager *network = nullptr, QObject *parent = nullptr,
                                 Addresses addresses = Addresses::httpsOnly);
    ~MarkdownImageLoader() override;

    // An https address with a host: what Markdown texts may show.
    static bool isLoadable(const QUrl &url);

    std::optional<QImage> cached(const QUrl &url) const;
    // The address cannot be loaded, or its loading failed.
    bool hasFailed(const QUrl &url) const;
    // Starts fetching an address that is loadable, not cached, not failed and not on its way.
    void request(const QUrl &url);

    // The loader the Markdown views share, made on first use; tests may put their own in place.
    static MarkdownImageLoader *shared();
    static void setShared(MarkdownImageLoader *loader);

Q_SIGNALS:
    void imageLoaded(const QUrl &url);
    void imageFailed(const QUrl &url);

private:
    bool accepts(const QUrl &url) const;

    QNetworkAccessManager *m_network;
    Addresses m_addresses;
    QCache<QUrl, QImage> m_cache;
    QSet<QUrl> m_inFlight;
    QSet<QUrl> m_failed;
};
