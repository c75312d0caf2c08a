#pragma once

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

// Records every address asked for and answers each request with the same fixed bytes, without
// touching the network.
class RecordingNetwork final : public QNetworkAccessManager
{
public:
    QList<QUrl> requested;
    QByteArray body;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request, QIODevice *data) override
    {
        requested.append(request.url());
        QNetworkRequest local(request);
        local.setUrl(QUrl(QStringLiteral("data:application/octet-stream;base64,") + QString::fromLatin1(body.toBase64())));
        return QNetworkAccessManager::createRequest(op, local, data);
    }
};
