/*
 * Serves HTTP on a GuardedTcpServer that start opens. handleRequest turns each request into a
 * Reply through the Router inside a database transaction, and answer follows that reply. A reply
 * is a finished response, a later one delivered through a callback, or a database reading, run by
 * a ReaderPool of reader threads when there is one and on this thread otherwise. Every response is
 * logged and goes through send, which writes it at once or hands it to the guarded connection with
 * the ticket reserved when the request came, after any delay. WebSocket upgrades to
 * m_webSocketPath are left to Qt HttpServer.
 */
#include "http/backend_server.h"

#include "http/guarded_connection.h"
#include "http/guarded_tcp_server.h"
#include "http/reader_pool.h"
#include "http/reply.h"
#include "http/request_log.h"
#include "http/request_transaction.h"
#include "http/router.h"
#include "http/sharing_socket.h"
#include "storage/database.h"
#include "wire/http_error.h"

#include <QHttpServerResponder>
#include <QPointer>
#include <QTimer>

namespace {

// What the HTTP parser takes for an upgrade (and Qt HttpServer then hands to its WebSocket server).
bool isWebSocketUpgrade(const QHttpServerRequest &request)
{
    // Both headers must agree: Upgrade is websocket in any case, and Connection lists upgrade.
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0
           && request.value("connection").toLower().contains("upgrade");
}

} // namespace

// With no reader threads no pool exists, and answer runs readings on this thread.
BackendServer::BackendServer(const Router &router, const Database &database, int readerThreads, ReplyDelay replyDelay,
                             ReadingStarts readingStarts, BeforeRequest beforeRequest, QObject *parent)
    : QAbstractHttpServer(parent)
    , m_router(router)
    , m_database(database)
    , m_readers(readerThreads > 0
                    ? std::make_unique<ReaderPool>(database.filePath(), readerThreads, std::move(readingStarts))
                    : nullptr)
    , m_replyDelay(std::move(replyDelay))
    , m_beforeRequest(std::move(beforeRequest))
{
}

BackendServer::~BackendServer() = default;

quint16 BackendServer::start(const QHostAddress &host, quint16 port, const ConnectionLimits &limits,
                             const HostPolicy &hosts, const Clock &clock, CompanyOf companyOf,
                             std::shared_ptr<BodyBudget> bodies)
{
    m_companyOf = std::move(companyOf);
    auto *listener = new GuardedTcpServer(limits, hosts, clock, m_companyOf, std::move(bodies), this);
    // With port 0 the system picks one; the port returned is the one bound, and 0 means listening
    // failed.
    if (!listener->listen(host, port)) {
        delete listener;
        return 0;
    }
    bind(listener);
    m_listener = listener;
    return listener->serverPort();
}

qsizetype BackendServer::openConnections() const
{
    // These counts read zero until start has succeeded.
    return m_listener ? m_listener->connectionCount() : 0;
}

qint64 BackendServer::replyBytesHeld() const
{
    return m_listener ? m_listener->replies().heldByAll() : 0;
}

int BackendServer::waitingReadings() const
{
    return m_readers ? m_readers->waiting() : 0;
}

int BackendServer::droppedReadings() const
{
    return m_readers ? m_readers->dropped() : 0;
}

void BackendServer::closeExpiredConnections()
{
    if (m_listener)
        m_listener->closeExpiredConnections();
}

bool BackendServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    const RequestLog::Entry log(request);
    if (isWebSocketUpgrade(request)) {
        if (m_webSocketPath.isEmpty() || request.url().path() != m_webSocketPath)
            return false; // missingHandler answers 404
        log.write(101);
        return true; // Qt HttpServer hands the connection to its WebSocket server
    }
    // Everything the reply needs of the request is taken now: Qt's parser reuses the request
    // for the next one on this connection as soon as this returns.
    const QPointer<QTcpSocket> client(socket);
    const QPointer<GuardedConnection> connection = m_listener ? m_listener->connectionOf(socket) : nullptr;
    // A socket without a guarded connection gets ticket 0, and its reply is written straight away.
    const ReplyOrder::Ticket ticket = connection ? connection->reserveReply() : 0;
    const std::chrono::milliseconds delay = m_replyDelay ? m_replyDelay(request) : std::chrono::milliseconds::zero();
    // Shared, so copies of send made for later all write through this one responder.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    const Send send = [client, connection, ticket, delay, responder, log](QHttpServerResponse response) {
        // Logged first, so a reply whose client has gone still leaves its status.
        log.write(int(response.statusCode()));
        if (!client)
            return; // the client has gone meanwhile
        auto reply = std::make_shared<QHttpServerResponse>(std::move(response));
        // The reply's size goes to the connection along with the write.
        const qint64 bytes = reply->data().size();
        const auto write = [reply, responder, client] {
            const auto writeReply = [&] { reply->write(std::move(*responder)); };
            // A SharingSocket is given the reply's data along with the write.
            if (auto *sharing = qobject_cast<SharingSocket *>(client.data()))
                sharing->writeSharing(reply->data(), writeReply);
            else
                writeReply();
        };
        if (!connection) {
            write();
        } else if (delay > std::chrono::milliseconds::zero()) {
            // The timer goes with the connection when the client gives up first.
            QTimer::singleShot(delay, connection,
                               [connection, ticket, write, bytes] { connection->sendReply(ticket, write, bytes); });
        } else {
            connection->sendReply(ticket, write, bytes);
        }
    };

    answer(replyTo(request), send, QPointer<QObject>(socket), request.value("authorization"));
    return true;
}

void BackendServer::answer(Reply reply, const Send &send, const QPointer<QObject> &client,
                           const QByteArray &authorization)
{
    if (reply.isLater()) {
        // The later reply comes back through this callback, with the client passed along, and is
        // answered again unless the server has gone.
        reply.takeLater()(
            [server = QPointer<BackendServer>(this), send, client, authorization](Reply completed) {
                if (server)
                    server->answer(std::move(completed), send, client, authorization);
            },
            client.data());
    } else if (!reply.isReading()) {
        send(reply.takeResponse());
    } else if (m_readers) {
        // Readings are queued for the pool under an owner made from the client and its token.
        m_readers->run(readerOf(client, authorization), reply.takeReading(), send);
    } else if (client) {
        // Without a pool the reading runs here with Extent::Long in its own transaction, and only
        // while the client is still there.
        const Reply::Reading reading = reply.takeReading();
        send(*RequestTransaction::reply(m_database, [&] { return reading(m_database, Reply::Extent::Long); }));
    }
}

ReaderPool::Owner BackendServer::readerOf(const QPointer<QObject> &client, const QByteArray &authorization) const
{
    ReaderPool::Owner owner{{}, client, {}};
    if (const auto *socket = qobject_cast<const QTcpSocket *>(client.data()))
        owner.company = GuardedTcpServer::holderAt(socket->peerAddress());
    if (const std::optional<QString> company = m_companyOf ? m_companyOf(authorization) : std::nullopt) {
        // An empty company keeps the address as holder, but the reading is still tied to the
        // token.
        if (!company->isEmpty())
            owner.company = *company;
        // Its rights are those of its token when its turn comes: signed out, or moved to
        // another company, it reads nothing.
        owner.mayRead = [companyOf = m_companyOf, authorization, company = *company] {
            return companyOf(authorization) == company;
        };
    }
    return owner;
}

void BackendServer::missingHandler(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Reached only by WebSocket upgrades to unknown paths: handleRequest answers every request.
    RequestLog::Entry(request).write(404);
    HttpError::notFound(QStringLiteral("Not Found")).response().write(makeResponder(request, socket));
}

Reply BackendServer::replyTo(const QHttpServerRequest &request) const
{
    // The hook runs before each request is dispatched.
    if (m_beforeRequest)
        m_beforeRequest();
    return RequestTransaction::reply(m_database, [&] { return m_router.dispatch(request); });
}
