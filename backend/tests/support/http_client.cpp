/*
 * A blocking test client: send turns a path into a URL, runs one request in a local event loop for
 * at most ten seconds, and copies the status, body and headers into an HttpReply. post, postRaw,
 * get and remove only choose the method, body and authorization for send.
 */
#include "support/http_client.h"

#include <QBuffer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QTimer>

QJsonObject HttpReply::object() const
{
    // A body that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(body).object();
}

QJsonArray HttpReply::array() const
{
    return QJsonDocument::fromJson(body).array();
}

QByteArray HttpReply::header(const QByteArray &name) const
{
    // Header names are matched case-insensitively, and the first match wins; a missing header
    // gives empty bytes.
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

HttpClient::HttpClient(QUrl base)
    : m_base(std::move(base))
{
    m_manager.setProxy(QNetworkProxy::NoProxy);
}

QByteArray HttpClient::bearer(const QString &accessToken)
{
    return "Bearer " + accessToken.toUtf8();
}

HttpReply HttpClient::send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body,
                           const QByteArray &authorization, const QByteArray &contentType)
{
    // Any text starting with "http" is used as a full address; anything else is appended to the
    // base text and parsed strictly.
    const QUrl url = pathAndQuery.startsWith(QLatin1String("http"))
                         ? QUrl(pathAndQuery)
                         : QUrl(m_base.toString() + pathAndQuery, QUrl::StrictMode);
    QNetworkRequest request(url);
    // Redirects are not followed, so a 3xx reply is returned as it is.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The content type is sent on every request, bodiless GET and DELETE included.
    request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);

    QBuffer buffer;
    buffer.setData(body);
    QNetworkReply *reply = m_manager.sendCustomRequest(request, method, &buffer);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // After ten seconds the loop stops without the reply; the result then keeps status 0 and an
    // empty body.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();

    HttpReply result;
    if (reply->isFinished()) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.headers = reply->rawHeaderPairs();
    }
    // Aborting stops a request that is still running before the buffer on this stack frame goes
    // away.
    reply->abort();
    reply->deleteLater();
    return result;
}

HttpReply HttpClient::post(const QString &pathAndQuery, const QJsonObject &body, const QString &accessToken)
{
    return postRaw(pathAndQuery, QJsonDocument(body).toJson(QJsonDocument::Compact), accessToken);
}

HttpReply HttpClient::postRaw(const QString &pathAndQuery, const QByteArray &body, const QString &accessToken)
{
    return send("POST", pathAndQuery, body, accessToken.isEmpty() ? QByteArray() : bearer(accessToken));
}

HttpReply HttpClient::get(const QString &pathAndQuery, const QString &accessToken)
{
    return send("GET", pathAndQuery, {}, accessToken.isEmpty() ? QByteArray() : bearer(accessToken));
}

HttpReply HttpClient::remove(const QString &path, const QString &accessToken)
{
    // An Authorization header is always sent; an empty token gives "Bearer " with nothing after
    // it.
    return send("DELETE", path, {}, bearer(accessToken));
}
