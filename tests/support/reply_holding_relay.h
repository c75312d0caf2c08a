#pragma once

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>
#include <utility>

// Stands between the app and a backend on this machine and passes every byte on, except that the
// replies to requests of one path can be held back: the backend has done the work, the app has
// not heard of it yet. That puts a reply after what the app does meanwhile, in that order.
//
//     ReplyHoldingRelay relay(server.url());
//     relay.hold("POST /onboarding/register-company");
//     ... QTest::qWaitFor([&] { return relay.holdsAReply(); }) ... relay.release();
class ReplyHoldingRelay
{
public:
    explicit ReplyHoldingRelay(const QUrl &backend)
        : m_backend(backend)
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *app = m_server.nextPendingConnection())
                relay(app);
        });
        m_server.listen(QHostAddress::LocalHost);
    }

    // "http://127.0.0.1:<port>", where the app is to send its requests.
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    // Replies to requests whose first line starts with `requestStart` ("POST /a/path") are held.
    void hold(const QByteArray &requestStart) { m_held = requestStart; }
    // Whether a held reply has come from the backend.
    bool holdsAReply() const
    {
        for (const auto &link : m_links) {
            if (!link->heldReply.isEmpty())
                return true;
        }
        return false;
    }
    // Passes the held replies on, and holds nothing more.
    void release()
    {
        m_held.clear();
        for (const auto &link : m_links) {
            link->holding = false;
            if (link->app)
                link->app->write(std::exchange(link->heldReply, {}));
        }
    }

private:
    struct Link
    {
        QPointer<QTcpSocket> app;
        std::unique_ptr<QTcpSocket> backend = std::make_unique<QTcpSocket>();
        bool holding = false;
        QByteArray heldReply;
    };

    void relay(QTcpSocket *app)
    {
        auto link = std::make_shared<Link>();
        link->app = app;
        QTcpSocket *backend = link->backend.get();
        backend->connectToHost(QHostAddress::LocalHost, quint16(m_backend.port()));
        QObject::connect(app, &QTcpSocket::readyRead, backend, [this, link, app, backend] {
            const QByteArray request = app->readAll();
            // A new request on the connection: held when it is the one asked for.
            if (!m_held.isEmpty() && request.startsWith(m_held))
                link->holding = true;
            backend->write(request);
        });
        QObject::connect(backend, &QTcpSocket::readyRead, app, [link, app, backend] {
            const QByteArray reply = backend->readAll();
            if (link->holding)
                link->heldReply += reply;
            else
                app->write(reply);
        });
        QObject::connect(app, &QTcpSocket::disconnected, backend, [backend] { backend->disconnectFromHost(); });
        QObject::connect(backend, &QTcpSocket::disconnected, app, [link, app] {
            if (!link->holding)
                app->disconnectFromHost();
        });
        m_links.append(link);
    }

    QUrl m_backend;
    QTcpServer m_server;
    QByteArray m_held;
    QList<std::shared_ptr<Link>> m_links;
};
