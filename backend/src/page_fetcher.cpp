/*
 * Wraps one QNetworkAccessManager to fetch one URL per call and hand the outcome to a callback on
 * the context object's thread. For each fetch, the readyRead and finished handlers share a body
 * buffer and an oversize flag. A timer aborts the reply after kTimeLimitMs, and an abort ends in
 * finished like any other ending. Abandoning a reply disconnects it before aborting it, which is
 * how the destructor and a destroyed context cancel a fetch without any callback.
 */
#include "page_fetcher.h"

#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

#include <memory>

PageFetcher::PageFetcher(QObject *parent)
    : QObject(parent)
{
    // Requests go straight to the host, ignoring any system or environment proxy.
    m_network.setProxy(QNetworkProxy::NoProxy);
    // Redirects are followed by the manager, except one from https to http.
    m_network.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

PageFetcher::~PageFetcher()
{
    // Replies are children of the manager, so this finds every fetch still running.
    const auto replies = m_network.findChildren<QNetworkReply *>();
    for (QNetworkReply *reply : replies)
        abandon(reply);
}

void PageFetcher::abandon(QNetworkReply *reply)
{
    // Disconnecting first keeps the finished signal that abort raises from reaching the done
    // handler.
    reply->disconnect();
    reply->abort();
    reply->deleteLater();
}

bool PageFetcher::isWebAddress(const QUrl &address)
{
    return address.isValid() && !address.host().isEmpty() &&
        (address.scheme() == QLatin1String("http") || address.scheme() == QLatin1String("https"));
}

void PageFetcher::fetch(const QUrl &address, QObject *context, Done done)
{
    if (!isWebAddress(address)) {
        // Queued rather than called at once, so done never runs inside fetch; it is dropped if
        // context is gone before the event loop gets to it.
        QTimer::singleShot(0, context, [done = std::move(done), address] { done({address, {}, {}, false}); });
        return;
    }
    QNetworkRequest request(address);
    request.setMaximumRedirectsAllowed(kMaximumRedirects);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Verbalo-LocalBackend/1.0"));
    request.setRawHeader("Accept", "text/html, text/plain, text/markdown, application/pdf;q=0.9, */*;q=0.1");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply *reply = m_network.get(request);

    // Reading as the body arrives keeps an oversized body from being buffered at all.
    auto body = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body, tooLarge] {
        if (*tooLarge)
            return;
        body->append(reply->readAll());
        // Past the cap the rest is ignored and abort makes the reply finish with an error, so ok
        // is false.
        if (body->size() > kMaximumBytes) {
            *tooLarge = true;
            reply->abort();
        }
    });
    // Bound to the reply, so the timer does nothing once the reply has been deleted.
    QTimer::singleShot(kTimeLimitMs, reply, &QNetworkReply::abort);
    // deleteLater only acts when control returns to the event loop, so the done handler below
    // still reads a live reply.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, body, tooLarge, done = std::move(done)] {
        // Bytes that arrived after the last readyRead are collected here, unless the cap was
        // already passed.
        if (!*tooLarge)
            body->append(reply->readAll());
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        Page page;
        page.address = reply->url();
        page.contentType = reply->rawHeader("Content-Type");
        // A 404, a timeout or a cut body gives ok false, and then body stays empty.
        page.ok = reply->error() == QNetworkReply::NoError && !*tooLarge && status >= 200 && status < 300 &&
            body->size() <= kMaximumBytes;
        if (page.ok)
            page.body = *body;
        done(page);
    });
    // Without the context nobody waits for the answer; it must not be called while it goes.
    QObject::connect(context, &QObject::destroyed, reply, [reply] { abandon(reply); });
}
