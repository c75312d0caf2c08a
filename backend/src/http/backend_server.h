#pragma once

#include "http/guarded_tcp_server.h"
#include "http/reader_pool.h"

#include <QAbstractHttpServer>
#include <QHostAddress>
#include <QHttpServerResponse>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class Clock;
struct ConnectionLimits;
class Database;
class HostPolicy;
class Reply;
class Router;

// The HTTP side of the backend: hands each request to the router inside one database
// transaction, turns thrown errors into their replies, writes the reply and logs the request.
// A route that only reads answers with a reading, which runs on one of the reader threads
// meanwhile, and a route that waits for background work answers later; every connection's
// replies still go out in the order of its requests.
class BackendServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    // How long to hold back the reply to a request (a test knob); zero answers at once.
    using ReplyDelay = std::function<std::chrono::milliseconds(const QHttpServerRequest &request)>;
    // A test knob: runs on a reader thread as a reading of the company starts.
    using ReadingStarts = std::function<void(const QString &company)>;
    // Runs on the request thread before each request is handled, outside its transaction.
    using BeforeRequest = std::function<void()>;
    // The company an Authorization header's value names (empty: a user without one); none when
    // it names no signed-in user.
    using CompanyOf = std::function<std::optional<QString>(const QByteArray &authorization)>;

    // Opens readerThreads read-only connections to the database for the readings (none: they
    // run on the database's own connection); throws std::runtime_error when one cannot be opened.
    BackendServer(const Router &router, const Database &database, int readerThreads, ReplyDelay replyDelay = {},
                  ReadingStarts readingStarts = {}, BeforeRequest beforeRequest = {}, QObject *parent = nullptr);
    ~BackendServer() override;

    // Listens on the address through a GuardedTcpServer with these limits; returns the port,
    // or 0 when it cannot listen. Connections and bodies are held by the company of their
    // request, or else its client's address, each within its share; the
    // bodies received take their share of bodies. A request that only reads waits for a reader
    // thread in the turns of the same holders; a signed-in request is read only while its token
    // still names the same company.
    quint16 start(const QHostAddress &host, quint16 port, const ConnectionLimits &limits, const HostPolicy &hosts,
                  const Clock &clock, CompanyOf companyOf, std::shared_ptr<BodyBudget> bodies);
    // The connections open now.
    qsizetype openConnections() const;
    // The bytes of replies made that their clients have not taken, all connections together.
    qint64 replyBytesHeld() const;
    // The readings waiting for a reader thread, and those dropped because their clients had gone.
    int waitingReadings() const;
    int droppedReadings() const;
    // What the guard's timer does every second; for tests that move the clock.
    void closeExpiredConnections();

    // WebSocket upgrades to path are accepted and handed out through newWebSocketConnection();
    // upgrades to any other path get 404.
    void acceptWebSocketsAt(const QString &path) { m_webSocketPath = path; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    // Writes a reply in its connection's order and logs the request.
    using Send = std::function<void(QHttpServerResponse response)>;

    Reply replyTo(const QHttpServerRequest &request) const;
    // Sends the reply: made at once, made by a reader thread, or completed later. A reading
    // whose client has gone by then (its reply came later) is dropped unread.
    void answer(Reply reply, const Send &send, const QPointer<QObject> &client, const QByteArray &authorization);
    // Whose turns a reading of this client, with this Authorization header, waits in.
    ReaderPool::Owner readerOf(const QPointer<QObject> &client, const QByteArray &authorization) const;

    const Router &m_router;
    const Database &m_database;
    GuardedTcpServer *m_listener = nullptr;
    std::unique_ptr<ReaderPool> m_readers;
    ReplyDelay m_replyDelay;
    BeforeRequest m_beforeRequest;
    CompanyOf m_companyOf;
    QString m_webSocketPath;
};
