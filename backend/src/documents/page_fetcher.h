#pragma once

#include "documents/company_turns.h"
#include "documents/fetch_targets.h"

#include <QByteArray>
#include <QHash>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>

class QHostInfo;
class QNetworkReply;

// Fetches web pages for the knowledge base over http and https, within limits: at most
// kMaximumBytes of body, kTimeLimitMs for the whole transfer, kMaximumRedirects redirects
// (never from https to http), only to the addresses the targets allow (every redirect's and
// every name's addresses are checked; plain http connects to the address that was checked), and
// at most a set number of fetches at once, given out in turns of the companies that asked for
// them, no company holding more than half of them (the others wait their turn, their time not
// yet running). The answer comes back on this object's thread.
class PageFetcher : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 kMaximumBytes = 5 * 1024 * 1024;
    static constexpr int kTimeLimitMs = 20'000;
    static constexpr int kMaximumRedirects = 5;
    static constexpr int kMaximumConcurrentFetches = 8;

    struct Page {
        QUrl address; // after redirects
        QByteArray contentType; // as the server sent it
        QByteArray body;
        bool ok = false; // a 2xx reply that was read whole within the limits
        QString refusal; // why it was not fetched, where it was refused (an address not allowed)
    };
    using Done = std::function<void(const Page &page)>;

    explicit PageFetcher(FetchTargets targets = FetchTargets(), QObject *parent = nullptr);
    // Drops the fetches under way without calling anyone back.
    ~PageFetcher() override;

    // Starts fetching for the company, or queues the fetch until its turn; done is called once,
    // unless context is destroyed first.
    void fetch(const QString &companyId, const QUrl &address, QObject *context, Done done);
    void setMaximumConcurrentFetches(int count);

    static bool isWebAddress(const QUrl &address);

private:
    // One fetch under way, from its first address through its redirects; known by its serial,
    // which every step it waits for carries.
    struct Fetch
    {
        QString companyId;
        QUrl address; // of the current hop
        QPointer<QObject> context;
        Done done;
        int redirectsLeft = kMaximumRedirects;
        QPointer<QNetworkReply> reply;
        int lookup = -1; // the name lookup under way
        QMetaObject::Connection contextGone;
    };

    struct Waiting
    {
        QUrl address;
        QPointer<QObject> context;
        Done done;
    };

    void startWaiting();
    void start(const QString &companyId, Waiting waiting);
    void resolve(quint64 serial);
    void resolved(quint64 serial, const QHostInfo &host);
    void request(quint64 serial, const QHostAddress &target);
    void replied(quint64 serial, QNetworkReply *reply, const QByteArray &body, bool tooLarge);
    // Calls back (when its context is still there) and forgets the fetch.
    void end(quint64 serial, const Page &page);
    // Ends the fetch without a page, saying why when it was refused.
    void fail(quint64 serial, const QString &refusal = {});
    Fetch *find(quint64 serial);
    static void abandon(Fetch &fetch);

    FetchTargets m_targets;
    QNetworkAccessManager m_network;
    QHash<quint64, Fetch> m_underWay;
    quint64 m_lastSerial = 0;
    CompanyTurns<Waiting> m_turns;
};
