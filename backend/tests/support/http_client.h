#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QPair>
#include <QUrl>

struct HttpReply
{
    int status = 0;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    QJsonObject object() const;
    QJsonArray array() const;
    QByteArray header(const QByteArray &name) const;
};

// Sends one request and waits for its reply, without following redirects or using a proxy.
class HttpClient
{
public:
    explicit HttpClient(QUrl base);

    QUrl base() const { return m_base; }

    // The "Authorization" value for an access token.
    static QByteArray bearer(const QString &accessToken);

    // pathAndQuery is appended to the base address as it is; an absolute http address is used as
    // it is. An empty authorization sends no "Authorization" header.
    HttpReply send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &body = {},
                   const QByteArray &authorization = {},
                   const QByteArray &contentType = QByteArrayLiteral("application/json"));
    HttpReply post(const QString &pathAndQuery, const QJsonObject &body, const QString &accessToken = {});
    // A POST of body as it is (a JSON content type), e.g. malformed or non-object JSON.
    HttpReply postRaw(const QString &pathAndQuery, const QByteArray &body, const QString &accessToken = {});
    HttpReply get(const QString &pathAndQuery, const QString &accessToken = {});
    HttpReply remove(const QString &path, const QString &accessToken);

private:
    QNetworkAccessManager m_manager;
    QUrl m_base;
};
