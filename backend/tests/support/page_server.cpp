/*
 * Serves registered pages from a loopback port the system picks. serve and redirect fill one table
 * by path, replacing any earlier entry for that path, and handleRequest answers from that table
 * while counting each request.
 */
#include "support/page_server.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

PageServer::PageServer()
{
    // Port 0 lets the system choose a free port; the port returned is kept for address.
    m_port = listen(QHostAddress::LocalHost, 0);
}

void PageServer::serve(const QString &path, const QByteArray &contentType, const QByteArray &body)
{
    m_pages.insert(path, {contentType, body, {}});
}

void PageServer::redirect(const QString &path, const QByteArray &location)
{
    m_pages.insert(path, {{}, {}, location});
}

QUrl PageServer::address(const QString &path) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(path));
}

bool PageServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const QString path = request.url().path();
    // Counted before the lookup, so requests for unknown paths are counted too.
    ++m_requests[path];
    QHttpServerResponder responder = makeResponder(request, socket);
    const auto page = m_pages.constFind(path);
    if (page == m_pages.constEnd())
        responder.write(QHttpServerResponder::StatusCode::NotFound);
    else if (!page->location.isEmpty())
        responder.write({{"Location", page->location}, {"Content-Length", "0"}},
                        QHttpServerResponder::StatusCode::Found);
    else
        responder.write(page->body, page->contentType);
    return true;
}

void PageServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}
