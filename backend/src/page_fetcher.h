#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>

class QNetworkReply;
#include <QUrl>

#include <functional>

// Fetches web pages for the knowledge base over http and https, within limits: at most
// kMaximumBytes of body, kTimeLimitMs for the whole transfer, kMaximumRedirects redirects
// (never from https to http). The answer comes back on this object's thread.
class PageFetcher : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaximumBytes = 5 * 1024 * 1024;
    static constexpr int kTimeLimitMs = 20'000;
    static constexpr int kMaximumRedirects = 5;

    struct Page {
        QUrl address; // after redirects
        QByteArray contentType; // as the server sent it
        QByteArray body;
        bool ok = false; // a 2xx reply that was read whole within the limits
    };
    using Done = std::function<void(const Page &page)>;

    explicit PageFetcher(QObject *parent = nullptr);
    // Drops the fetches under way without calling anyone back.
    ~PageFetcher() override;

    // Starts fetching; done is called once, unless context is destroyed first.
    void fetch(const QUrl &address, QObject *context, Done done);

    static bool isWebAddress(const QUrl &address);

private:
    static void abandon(QNetworkReply *reply);

    QNetworkAccessManager m_network;
};
