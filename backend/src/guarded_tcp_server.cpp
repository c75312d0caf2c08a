/*
 * Accepts TCP connections for the HTTP server. Each accepted socket gets a GuardedConnection, kept
 * in m_connections by socket, unless the cap is reached; then it is answered with a 503 and
 * closed. The cap is the configured maximum lowered to fit the process's open-file limit. A
 * one-second timer closes expired connections, and reserveBodyBytes counts request body bytes
 * against a server-wide limit.
 */
#include "guarded_tcp_server.h"

#include "clock.h"
#include "guarded_connection.h"
#include "http_error.h"
#include "request_log.h"

#include <QTcpSocket>

#include <sys/resource.h>

namespace {

// Descriptors kept free for the database, the standard streams and the like.
constexpr rlim_t kReservedDescriptors = 64;

// At most the configured number, and few enough that accepting never runs out of descriptors
// (the listening socket stops for good when it does).
int connectionCap(int configured)
{
    rlimit limit{};
    // With no readable or finite limit the configured number stands.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return configured;
    // Example: a limit of 1024 leaves 960; a limit of 100, not above 128, leaves 50.
    const rlim_t available = limit.rlim_cur > kReservedDescriptors * 2 ? limit.rlim_cur - kReservedDescriptors
                                                                        : limit.rlim_cur / 2;
    return int(std::min<rlim_t>(rlim_t(configured), std::max<rlim_t>(available, 1)));
}

} // namespace

GuardedTcpServer::GuardedTcpServer(const ConnectionLimits &limits, const HostPolicy &hosts, const Clock &clock,
                                   QObject *parent)
    : QTcpServer(parent)
    , m_limits(limits)
    , m_hosts(hosts)
    , m_clock(clock)
{
    m_limits.maxConnections = connectionCap(limits.maxConnections);
    m_sweep.setInterval(1000);
    connect(&m_sweep, &QTimer::timeout, this, &GuardedTcpServer::closeExpiredConnections);
    m_sweep.start();
}

GuardedTcpServer::~GuardedTcpServer()
{
    // The watches outlive this server when their sockets do (a WebSocket); they stop
    // reporting back to it.
    m_connections.clear();
}

qint64 GuardedTcpServer::nowMs() const
{
    return m_clock.now().toMSecsSinceEpoch();
}

void GuardedTcpServer::closeExpiredConnections()
{
    const qint64 now = nowMs();
    // The loop runs over a copy, so closing a connection cannot disturb it.
    const QList<GuardedConnection *> connections = m_connections.values();
    for (GuardedConnection *connection : connections) {
        if (connection->hasExpired(now))
            connection->close();
    }
}

bool GuardedTcpServer::reserveBodyBytes(qint64 bytes)
{
    // A reservation that would pass the limit is refused whole and counts nothing.
    if (m_bodyBytesInFlight + bytes > m_limits.maxBodyBytesInFlight)
        return false;
    m_bodyBytesInFlight += bytes;
    return true;
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new QTcpSocket(this);
    // A descriptor the socket cannot take is dropped.
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_connections.size() >= m_limits.maxConnections) {
        // A refused socket never reaches the HTTP server: it gets the 503, disconnects and deletes
        // itself once disconnected.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(HttpError(HttpError::StatusCode::ServiceUnavailable,
                                QStringLiteral("Too many connections; try again shortly"),
                                QStringLiteral("too_many_connections"))
                          .closingReply());
        socket->disconnectFromHost();
        RequestLog::writeRefused({}, {}, int(HttpError::StatusCode::ServiceUnavailable));
        return;
    }
    auto *connection = new GuardedConnection(socket, this, nowMs());
    m_connections.insert(socket, connection);
    addPendingConnection(socket);
    connection->followParser();
}
