#pragma once

#include "http/body_budget.h"
#include "http/connection_limits.h"
#include "http/host_policy.h"
#include "http/memory_return.h"
#include "holders/holder_ledger.h"
#include "wire/http_error.h"

#include <QHash>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class GuardedConnection;

// The listening socket of the backend. Qt HttpServer 6.4 sets no limits of its own: it keeps
// any number of connections open for ever and buffers whole requests of any size. This server
// accepts at most a set number of connections, each held by the company of its last request
// (else the client's address): at the cap, a new one takes the place of a
// connection of the holder holding the most (the one kept alive idle the longest, else the one
// that has been receiving its request the longest, else, when that holder holds more than its
// share, the one whose reply has waited the longest, dropped unwritten), and is answered 503
// when every one is being answered for a holder within its share, or upgraded. Shares count the
// new one as a holder of its own and are rounded down (at least one): the holder holding the most
// is over its share unless every holder holds a single connection, so a newcomer gets in whatever
// that holder's connections are doing. A client that opens connections and trickles requests into them,
// or leaves them waiting for replies, thus holds no more than its share for long, and others' new
// connections get in. It sets low delay on
// each (a reply written in two pieces must not wait for the client's delayed ACK), and has
// each watched by a GuardedConnection that refuses oversized or misaddressed requests and
// closes connections whose time is up.
class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    // Who a request's Authorization header makes the holder of its connection and body: its
    // company; empty for a user without one, who holds as the client's address; none when it
    // names no signed-in client.
    using HolderOf = std::function<std::optional<QString>(const QByteArray &authorization)>;

    // Without holderOf, no client counts as signed in: each holds as its address. The bodies
    // being received take their share of bodies (one of the server's own when none is given).
    GuardedTcpServer(const ConnectionLimits &limits, const HostPolicy &hosts, const Clock &clock,
                     HolderOf holderOf = {}, std::shared_ptr<BodyBudget> bodies = {}, QObject *parent = nullptr);
    ~GuardedTcpServer() override;

    const ConnectionLimits &limits() const { return m_limits; }
    const HostPolicy &hosts() const { return m_hosts; }
    qint64 nowMs() const;
    // The connections open now (including those upgraded to WebSockets).
    qsizetype connectionCount() const { return m_connections.size(); }

    // The guard of a socket this server accepted; null for any other.
    GuardedConnection *connectionOf(QTcpSocket *socket) const { return m_connections.value(socket); }

    // The reply to a connection refused, or closed to make room, at the cap.
    static HttpError tooManyConnections();

    // Closes the connections whose time is up, shares the replies held out again (what clients
    // leave unread counts as time passes), and gives back what replies left free; a timer calls
    // it every second.
    void closeExpiredConnections();

    // The holder a request's Authorization header names (empty: the client's address); none when
    // it names no signed-in client.
    std::optional<QString> holderOf(const QByteArray &authorization) const;
    // The holder a client at this address is without a company: all clients of one address (or
    // of one IPv6 network) are one.
    static QString holderAt(const QHostAddress &address);
    // The holder of the bodies that clients at this address send without a sign-in: apart from
    // those of its users without a company, so that their bodies never refuse a sign-in.
    static QString holderWithoutSignInAt(const QHostAddress &address);
    // The bodies being received, all connections together.
    BodyBudget &bodies() { return *m_bodies; }
    // The bytes of replies made that their clients have not taken (waiting for their turn, or
    // written and unread), all connections together, by holder.
    HolderLedger &replies() { return m_replies; }
    // What the replies taken leave free, given back to the system now and then.
    MemoryReturn &freedReplies() { return m_freedReplies; }
    // While the replies held are more than the backend keeps, the holder whose replies left
    // unread are furthest over its share gives way: its connection leaving the most unread is
    // cut, its replies dropped. A reply being read is never cut.
    void shareReplies();

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class GuardedConnection;
    // Closes the connection that has waited the longest of the holder holding the most; false
    // when none can give way.
    bool makeRoom();
    void forget(QTcpSocket *socket) { m_connections.remove(socket); }

    ConnectionLimits m_limits;
    HostPolicy m_hosts;
    const Clock &m_clock;
    HolderOf m_holderOf;
    QHash<QTcpSocket *, GuardedConnection *> m_connections;
    std::shared_ptr<BodyBudget> m_bodies;
    HolderLedger m_replies;
    MemoryReturn m_freedReplies;
    QTimer m_sweep;
};
