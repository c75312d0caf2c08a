/*
 * Runs each page fetch as a chain of asynchronous steps keyed by a serial number. start registers
 * the fetch and arms its time limit, resolve finds the host's addresses, and resolved checks each
 * of them against the targets. request sends the GET, and replied either follows a redirect back
 * into resolve or builds the page. Each queued callback looks its serial up again and does nothing
 * once the fetch is gone. end is the one exit: it removes the fetch, frees the company's place,
 * abandons pending work, calls back and starts fetches that are waiting.
 */
#include "documents/page_fetcher.h"

#include <QHostInfo>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A company's share of the fetches at once: half of them, at least one.
int shareOf(int fetches)
{
    // With 8 fetches one company may hold 4; with 3 it may hold 2; with 1 or 0 it may hold 1.
    return std::max(1, (fetches + 1) / 2);
}

} // namespace

PageFetcher::PageFetcher(FetchTargets targets, QObject *parent)
    : QObject(parent)
    , m_targets(targets)
    , m_turns(kMaximumConcurrentFetches, shareOf(kMaximumConcurrentFetches))
{
    // Connections go straight to the address that was checked, and redirects are handled by hand
    // so that each hop's addresses are checked as well.
    m_network.setProxy(QNetworkProxy::NoProxy);
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

PageFetcher::~PageFetcher()
{
    // Abandoning disconnects each reply before aborting it, so its finished signal never reaches
    // replied and no callback runs.
    for (Fetch &fetch : m_underWay)
        abandon(fetch);
}

void PageFetcher::abandon(Fetch &fetch)
{
    if (fetch.reply) {
        // Disconnecting first keeps abort from emitting finished into replied for a fetch that is
        // already over.
        fetch.reply->disconnect();
        fetch.reply->abort();
        fetch.reply->deleteLater();
    }
    if (fetch.lookup >= 0)
        QHostInfo::abortHostLookup(fetch.lookup);
    QObject::disconnect(fetch.contextGone);
}

bool PageFetcher::isWebAddress(const QUrl &address)
{
    return address.isValid() && !address.host().isEmpty() &&
        (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));
}

void PageFetcher::setMaximumConcurrentFetches(int count)
{
    m_turns.setPlaces(count, shareOf(count));
}

void PageFetcher::fetch(const QString &companyId, const QUrl &address, QObject *context, Done done)
{
    if (!isWebAddress(address)) {
        // An address that is not http or https, or that has no host, is answered with a failed
        // page on a later event loop turn; it takes no place, and done is not called from inside
        // fetch.
        QTimer::singleShot(0, context, [done = std::move(done), address] { done({address, {}, {}, false}); });
        return;
    }
    m_turns.add(companyId, {address, context, std::move(done)});
    startWaiting();
}

void PageFetcher::startWaiting()
{
    // Queued fetches whose context has been destroyed are dropped before any places are given out.
    m_turns.removeIf([](const Waiting &waiting) { return !waiting.context; });
    while (auto next = m_turns.take())
        start(next->first, std::move(next->second));
}

PageFetcher::Fetch *PageFetcher::find(quint64 serial)
{
    const auto found = m_underWay.find(serial);
    return found == m_underWay.end() ? nullptr : &found.value();
}

void PageFetcher::start(const QString &companyId, Waiting waiting)
{
    // Serials only increase, so a late callback never finds a newer fetch under its own serial.
    const quint64 serial = ++m_lastSerial;
    Fetch &fetch =
        *m_underWay.insert(serial, Fetch{companyId, waiting.address, waiting.context, std::move(waiting.done)});
    // The time limit covers every lookup, redirect and transfer of the fetch, counted from the
    // moment it leaves the queue; if the fetch has already ended, fail finds nothing.
    QTimer::singleShot(kTimeLimitMs, this, [this, serial] { fail(serial); });
    // Without the context nobody waits for the answer: the fetch stops.
    fetch.contextGone = connect(waiting.context, &QObject::destroyed, this, [this, serial] { end(serial, {}); });
    resolve(serial);
}

void PageFetcher::resolve(quint64 serial)
{
    Fetch *fetch = find(serial);
    QHostAddress literal;
    // A host that is already an IP literal skips the lookup, but still goes through resolved on a
    // later turn, so it is checked like a looked-up name.
    if (literal.setAddress(fetch->address.host())) {
        QHostInfo info;
        info.setAddresses({literal});
        QTimer::singleShot(0, this, [this, serial, info] { resolved(serial, info); });
        return;
    }
    // The lookup id is kept so abandon can cancel it, and it is reset before resolved runs so that
    // a finished lookup is not aborted later.
    fetch->lookup = QHostInfo::lookupHost(fetch->address.host(), this, [this, serial](const QHostInfo &info) {
        if (Fetch *current = find(serial))
            current->lookup = -1;
        resolved(serial, info);
    });
}

void PageFetcher::resolved(quint64 serial, const QHostInfo &host)
{
    if (!find(serial))
        return;
    const QList<QHostAddress> addresses = host.addresses();
    // A single refused address refuses the whole name, even when its other addresses are allowed;
    // when none is refused, the first address is used.
    const auto refused = std::find_if(addresses.begin(), addresses.end(),
                                      [this](const QHostAddress &address) { return !m_targets.allows(address); });
    // A name that resolved to no addresses fails without a refusal message.
    if (addresses.isEmpty()) {
        fail(serial);
    } else if (refused != addresses.end()) {
        fail(serial,
             QStringLiteral("The address %1 was refused: only public internet addresses are fetched")
                 .arg(refused->toString()));
    } else {
        request(serial, addresses.constFirst());
    }
}

void PageFetcher::request(quint64 serial, const QHostAddress &target)
{
    Fetch *fetch = find(serial);
    QUrl connectTo = fetch->address;
    QNetworkRequest request;
    // Plain http goes to the address that was checked, so a name that resolves elsewhere a
    // moment later leads nowhere; https keeps the name, which its certificate must prove.
    if (fetch->address.scheme() == QLatin1String("http")) {
        connectTo.setHost(target.toString());
        const int port = fetch->address.port();
        request.setRawHeader("Host",
                             fetch->address.host(QUrl::FullyEncoded).toUtf8()
                                 + (port >= 0 ? ':' + QByteArray::number(port) : QByteArray()));
    }
    request.setUrl(connectTo);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Verbalo-LocalBackend/1.0"));
    // Readable types are asked for first, but any other type is still accepted at a low weight.
    request.setRawHeader("Accept", "text/html, text/plain, text/markdown, application/pdf;q=0.9, */*;q=0.1");
    // Every hop goes to the network, never to the cache.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network.get(request);
    fetch->reply = reply;

    // Reading as the body arrives keeps an oversized body from being buffered at all.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    // body and tooLarge are shared by both handlers and outlive request. Once the body grows past
    // kMaximumBytes, the reply is aborted and any further data is ignored.
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge] {
        if (*tooLarge)
            return;
        body->append(reply->readAll());
        if (body->size() > kMaximumBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    // deleteLater defers the deletion, so the handler below can still read the reply.
    connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    connect(reply, &QNetworkReply::finished, this, [this, serial, reply, body, tooLarge] {
        // Takes whatever arrived after the last readyRead.
        if (!*tooLarge)
            body->append(reply->readAll());
        replied(serial, reply, *body, *tooLarge);
    });
}

void PageFetcher::replied(quint64 serial, QNetworkReply *reply, const QByteArray &body, bool tooLarge)
{
    Fetch *fetch = find(serial);
    if (!fetch)
        return;
    // The reply has finished and deletes itself, so abandon must not abort it again.
    fetch->reply = nullptr;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray location = reply->rawHeader("Location");
    // Only a redirect status that has a Location is followed; a redirect without one falls through
    // and ends as not ok.
    if (isRedirect(status) && !location.isEmpty()) {
        const QUrl next = fetch->address.resolved(QUrl::fromEncoded(location));
        const bool lessSafe =
            fetch->address.scheme() == QLatin1String("https") && next.scheme() != QLatin1String("https");
        // After 5 redirects have been followed, the next one fails, as does a hop from https to
        // any other scheme or to an address that is not a web address.
        if (fetch->redirectsLeft == 0 || lessSafe || !isWebAddress(next)) {
            fail(serial);
            return;
        }
        --fetch->redirectsLeft;
        fetch->address = next;
        // The new host is looked up and checked again from the start.
        resolve(serial);
        return;
    }
    Page page;
    page.address = fetch->address;
    page.contentType = reply->rawHeader("Content-Type");
    // The size is checked again because the final read in the finished handler can push the body
    // past the limit.
    page.ok = reply->error() == QNetworkReply::NoError && !tooLarge && status >= 200 && status < 300
        && body.size() <= kMaximumBytes;
    // The body is handed on only with a good page.
    if (page.ok)
        page.body = body;
    end(serial, page);
}

void PageFetcher::fail(quint64 serial, const QString &refusal)
{
    // Once the fetch has ended this finds nothing, so a time limit that fires late does nothing.
    if (const Fetch *fetch = find(serial))
        end(serial, {fetch->address, {}, {}, false, refusal});
}

void PageFetcher::end(quint64 serial, const Page &page)
{
    const auto found = m_underWay.find(serial);
    if (found == m_underWay.end())
        return;
    // The fetch is moved out and erased before the callback, so a done that calls fetch again
    // finds the table already updated and the place already freed.
    Fetch fetch = std::move(found.value());
    m_underWay.erase(found);
    m_turns.release(fetch.companyId);
    abandon(fetch);
    // done runs only while the context lives; the QPointer becomes null once the context is
    // destroyed.
    if (fetch.context)
        fetch.done(page);
    // Hands the freed place to the next waiting fetch.
    startWaiting();
}
