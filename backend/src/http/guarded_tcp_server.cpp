#include "http/guarded_tcp_server.h"

#include "clock.h"
#include "http/guarded_connection.h"
#include "http/rate_limiter.h"
#include "http/request_log.h"
#include "http/sharing_socket.h"

#include <QTcpSocket>

#include <algorithm>
#include <tuple>

namespace {

// Replies taken that leave this much free are worth giving back to the system.
constexpr qint64 kReturnFreedBytes = 64 * 1024 * 1024;

} // namespace

GuardedTcpServer::GuardedTcpServer(const ConnectionLimits &limits, const HostPolicy &hosts, const Clock &clock,
                                   HolderOf holderOf, std::shared_ptr<BodyBudget> bodies, QObject *parent)
    : QTcpServer(parent)
    , m_limits(limits)
    , m_hosts(hosts)
    , m_clock(clock)
    , m_holderOf(std::move(holderOf))
    , m_bodies(bodies ? std::move(bodies) : std::make_shared<BodyBudget>(limits))
    , m_replies(limits.maxReplyBytesHeld)
    , m_freedReplies(kReturnFreedBytes)
{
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
    const QList<GuardedConnection *> connections = m_connections.values();
    for (GuardedConnection *connection : connections) {
        if (connection->hasExpired(now))
            connection->close();
    }
    shareReplies();
    m_freedReplies.returnIfDue();
}

HttpError GuardedTcpServer::tooManyConnections()
{
    return HttpError(HttpError::StatusCode::ServiceUnavailable,
                     QStringLiteral("Too many connections; try again shortly"), QStringLiteral("too_many_connections"));
}

std::optional<QString> GuardedTcpServer::holderOf(const QByteArray &authorization) const
{
    if (authorization.isEmpty() || !m_holderOf)
        return std::nullopt;
    return m_holderOf(authorization);
}

void GuardedTcpServer::shareReplies()
{
    const qint64 now = nowMs();
    while (m_replies.heldByAll() > m_replies.whole()) {
        // What clients leave unread counts against their holders' shares: a reply being read is
        // never cut.
        QHash<QString, qint64> unread;
        for (const GuardedConnection *connection : std::as_const(m_connections)) {
            if (const qint64 bytes = connection->unreadReplyBytes(now); bytes > 0)
                unread[connection->replyHolder()] += bytes;
        }
        const std::optional<QString> holder = m_replies.furthestOverShare(unread);
        if (!holder)
            return;
        GuardedConnection *chosen = nullptr;
        qint64 most = 0;
        for (GuardedConnection *connection : std::as_const(m_connections)) {
            const qint64 bytes = connection->replyHolder() == *holder ? connection->unreadReplyBytes(now) : 0;
            if (bytes > most) {
                chosen = connection;
                most = bytes;
            }
        }
        if (!chosen)
            return;
        chosen->cutForUnreadReplies();
    }
}

QString GuardedTcpServer::holderAt(const QHostAddress &address)
{
    return QStringLiteral("address ") + RateLimiter::clientAt(address);
}

QString GuardedTcpServer::holderWithoutSignInAt(const QHostAddress &address)
{
    return holderAt(address) + QStringLiteral(", without a sign-in");
}

bool GuardedTcpServer::makeRoom()
{
    QHash<QString, int> perHolder;
    for (const GuardedConnection *connection : std::as_const(m_connections))
        ++perHolder[connection->holder()];
    // Each holder's share of the connections: divided among the holders and the one arriving (a
    // holder of its own until its requests say whose it is), rounded down, at least one. The
    // holder holding the most is over it unless every holder holds a single one: a newcomer gets
    // in whatever that holder's connections are doing.
    const qsizetype share = std::max<qsizetype>(1, m_limits.maxConnections / (perHolder.size() + 1));
    // The holder holding the most gives way first; of its connections, an idle one before one
    // receiving a request, and that before one whose reply is being made; the one that has
    // waited the longest first.
    const auto rank = [&](const GuardedConnection *connection) {
        return std::make_tuple(-perHolder.value(connection->holder()), !connection->isIdle(),
                               connection->hasRepliesToMake(), connection->waitingSinceMs());
    };
    GuardedConnection *chosen = nullptr;
    for (GuardedConnection *connection : std::as_const(m_connections)) {
        if (connection->canGiveWay(perHolder.value(connection->holder()) > share)
            && (!chosen || rank(connection) < rank(chosen)))
            chosen = connection;
    }
    if (!chosen)
        return false;
    QTcpSocket *socket = m_connections.key(chosen);
    chosen->giveWay();
    forget(socket); // its watch goes with the socket, later
    return true;
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto *socket = new SharingSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    if (m_connections.size() >= m_limits.maxConnections && !makeRoom()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        socket->write(tooManyConnections().closingReply());
        socket->disconnectFromHost();
        RequestLog::writeRefused({}, {}, int(HttpError::StatusCode::ServiceUnavailable));
        return;
    }
    auto *connection = new GuardedConnection(socket, this, nowMs());
    m_connections.insert(socket, connection);
    addPendingConnection(socket);
    connection->followParser();
}
