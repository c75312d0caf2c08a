#pragma once

#include "http/body_budget.h"
#include "http/connection_limits.h"
#include "http/host_policy.h"
#include "wire/http_error.h"

#include <QHash>
#include <QTcpServer>
#include <QTimer>

#include <functional>
#include <memory>

class Clock;
class GuardedConnection;

// The listening socket of the backend. Qt HttpServer 6.4 sets no limits of its own: it keeps
// any number of connections open for ever and buffers whole requests of any size. This server
// accepts at most a set number of connections: at the cap, a new one takes the place of a
// connection of the client holding the most (the one kept alive idle the longest, else the one
// that has been receiving its request the longest), and is answered 503 when every one is being
// answered or upgraded. A
// client that opens connections and trickles requests into them thus holds none for long, and
// others' new connections get in. It sets low delay on
// each (a reply written in two pieces must not wait for the client's delayed ACK), and has
// each watched by a GuardedConnection that refuses oversized or misaddressed requests and
// closes connections whose time is up.
class GuardedTcpServer : public QTcpServer
{
    Q_OBJECT

public:
    // Whether a request's Authorization header names a signed-in client.
    using SignedIn = std::function<bool(const QByteArray &authorization)>;

    // Without signedIn, every client counts as signed in. The bodies being received take their
    // bytes of bodies (one of the server's own, of limits.maxBodyBytesInFlight, when none is given).
    GuardedTcpServer(const ConnectionLimits &limits, const HostPolicy &hosts, const Clock &clock,
                     SignedIn signedIn = {}, std::shared_ptr<BodyBudget> bodies = {}, QObject *parent = nullptr);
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

    // Closes the connections whose time is up; a timer calls it every second.
    void closeExpiredConnections();

    bool isSignedIn(const QByteArray &authorization) const { return !m_signedIn || m_signedIn(authorization); }
    // Takes bytes of the bodies in flight; false when they would go beyond the limit.
    bool reserveBodyBytes(qint64 bytes);
    void releaseBodyBytes(qint64 bytes) { m_bodies->release(bytes); }
    // Takes a turn of the large JSON bodies in flight; false when none is free.
    bool reserveLargeJsonBody();
    void releaseLargeJsonBody() { --m_largeJsonBodies; }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    friend class GuardedConnection;
    // Closes the connection that has waited the longest of the client holding the most; false
    // when none can give way.
    bool makeRoom();
    void forget(QTcpSocket *socket) { m_connections.remove(socket); }

    ConnectionLimits m_limits;
    HostPolicy m_hosts;
    const Clock &m_clock;
    SignedIn m_signedIn;
    QHash<QTcpSocket *, GuardedConnection *> m_connections;
    std::shared_ptr<BodyBudget> m_bodies;
    int m_largeJsonBodies = 0;
    QTimer m_sweep;
};
