#pragma once

#include <QAbstractHttpServer>
#include <QHash>
#include <QUrl>

// Web pages served on a free loopback port, for the backend to fetch: each path answers with
// its content type and body, any other path with 404.
class PageServer : public QAbstractHttpServer {
public:
    PageServer();

    void serve(const QString &path, const QByteArray &contentType, const QByteArray &body);
    // Answers path with a 302 to location.
    void redirect(const QString &path, const QByteArray &location);
    QUrl address(const QString &path) const;
    // How often a path was asked for.
    int requests(const QString &path) const { return m_requests.value(path); }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    struct Page {
        QByteArray contentType;
        QByteArray body;
        QByteArray location; // of a redirect
    };
    QHash<QString, Page> m_pages;
    QHash<QString, int> m_requests;
    quint16 m_port = 0;
};
