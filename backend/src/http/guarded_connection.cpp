#include "http/guarded_connection.h"

#include "http/guarded_tcp_server.h"
#include "http/request_log.h"

#include <QTcpSocket>

#include <algorithm>

#include <sys/ioctl.h>
#include <sys/socket.h>

GuardedConnection::GuardedConnection(QTcpSocket *socket, GuardedTcpServer *server, qint64 acceptedAtMs)
    : QObject(socket)
    , m_socket(socket)
    , m_server(server)
    , m_addressHolder(GuardedTcpServer::holderAt(socket->peerAddress()))
    , m_holder(m_addressHolder)
    , m_holderWithoutSignIn(GuardedTcpServer::holderWithoutSignInAt(socket->peerAddress()))
    , m_framer(server->limits(), server->hosts())
    , m_pace(server->limits().floorWindowMs, server->limits().forgivenPauseMs)
    , m_deadlineMs(acceptedAtMs + server->limits().idleTimeoutMs)
    , m_takingPace(server->limits().floorWindowMs, server->limits().forgivenPauseMs)
{
    // Connected before Qt's parser connects its own slot, so this runs first on every arrival.
    connect(m_socket, &QTcpSocket::readyRead, this, &GuardedConnection::beforeParser);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
        replyTaken(bytes);
        if (!m_server)
            return;
        m_repliesTaken += bytes;
        m_takingPace.note(nowMs(), m_repliesTaken);
        if (m_framer.phase() == RequestFramer::Phase::BetweenRequests && !m_refused)
            m_deadlineMs = nowMs() + m_server->limits().idleTimeoutMs;
    });
}

GuardedConnection::~GuardedConnection()
{
    releaseBody();
    releaseReplies();
    if (m_server)
        m_server->forget(m_socket);
}

void GuardedConnection::followParser()
{
    connect(m_socket, &QTcpSocket::readyRead, this, &GuardedConnection::afterParser);
}

bool GuardedConnection::hasExpired(qint64 nowMs)
{
    // A reply whose work goes on (a check, a reading, a result being made) is waited for: the
    // idle time-out runs once it is written.
    if (m_deadlineMs != 0 && nowMs >= m_deadlineMs)
        return !awaitsReply();
    return isReceivingRequest() && isBelowFloorRate(nowMs);
}

bool GuardedConnection::isBelowFloorRate(qint64 nowMs)
{
    const ConnectionLimits &limits = m_server->limits();
    // A large body must come fast enough to give back its share of the bodies in flight soon.
    const qint64 floorBytesPerSecond = std::max(
        limits.minRequestBytesPerSecond,
        m_bodyHold.bytes > limits.maxBodyBytesWithoutSignIn ? m_bodyHold.bytes * 1000 / limits.largeBodyTimeMs : 0);
    if (floorBytesPerSecond <= 0)
        return false;
    const qint64 waiting = bytesWaitingInSystem();
    if (m_framer.phase() == RequestFramer::Phase::Head) {
        m_pace.note(nowMs, m_requestBytes + waiting);
    } else if (m_bodyStartMs == 0) {
        return waiting == 0 && nowMs - m_headEndMs > limits.pauseBeforeBodyMs;
    } else {
        m_pace.note(nowMs, m_framer.bodyReceived() + waiting);
    }
    return m_pace.isBelow(nowMs, floorBytesPerSecond, limits.slowRequestGraceMs);
}

qint64 GuardedConnection::bytesWaitingInSystem() const
{
    int bytes = 0;
    if (::ioctl(int(m_socket->socketDescriptor()), FIONREAD, &bytes) != 0)
        return 0;
    return bytes;
}

bool GuardedConnection::isIdle() const
{
    return !m_refused && m_deadlineMs != 0 && m_framer.phase() == RequestFramer::Phase::BetweenRequests
        && !m_replies.hasPending() && m_socket->bytesAvailable() == 0 && m_socket->bytesToWrite() == 0;
}

bool GuardedConnection::awaitsReply() const
{
    return !m_refused && m_framer.phase() == RequestFramer::Phase::BetweenRequests && m_replies.hasPending()
        && m_socket->bytesToWrite() == 0;
}

bool GuardedConnection::isReceivingRequest() const
{
    const RequestFramer::Phase phase = m_framer.phase();
    return !m_refused && m_server && (phase == RequestFramer::Phase::Head || phase == RequestFramer::Phase::Body);
}

bool GuardedConnection::hasRepliesToMake() const
{
    return m_replies.hasPending() || m_socket->bytesToWrite() > 0;
}

bool GuardedConnection::canGiveWay(bool holderBeyondShare) const
{
    if (holderBeyondShare)
        return m_framer.phase() != RequestFramer::Phase::Upgraded;
    return isIdle() || (isReceivingRequest() && !hasRepliesToMake());
}

qint64 GuardedConnection::waitingSinceMs() const
{
    // An idle connection's deadline is its idle time-out from its last request.
    return isReceivingRequest() ? m_requestStartMs : m_deadlineMs - m_server->limits().idleTimeoutMs;
}

void GuardedConnection::close()
{
    end(HttpError(HttpError::StatusCode::RequestTimeout, QStringLiteral("The request did not arrive in time"),
                  QStringLiteral("timeout")));
}

void GuardedConnection::giveWay()
{
    const HttpError busy = GuardedTcpServer::tooManyConnections();
    // The reply being made is dropped: the client is told why, as of a request under way.
    if (awaitsReply())
        answerLast(busy);
    end(busy);
}

void GuardedConnection::end(const HttpError &replyToRequestUnderWay)
{
    if (isReceivingRequest())
        answerLast(replyToRequestUnderWay);
    m_deadlineMs = 0;
    releaseBody();
    releaseReplies();
    m_socket->abort();
    m_socket->deleteLater();
}

void GuardedConnection::answerLast(const HttpError &error)
{
    m_socket->write(error.closingReply());
    m_socket->flush();
    log(int(error.status()));
}

void GuardedConnection::beforeParser()
{
    // What follows an upgrade (audio, on a stream) is no longer HTTP: it is not copied to be followed.
    if (m_server.isNull() || m_framer.phase() == RequestFramer::Phase::Upgraded)
        return;
    const qint64 available = m_socket->bytesAvailable();
    if (available <= m_unread)
        return;
    const RequestFramer::Phase phaseBefore = m_framer.phase();
    const qint64 completedBefore = m_framer.completedRequests();
    if (available - m_unread <= m_framer.bodyLeft()) {
        // Bytes of a body only: counted without a copy (an upload's megabytes arrive so).
        m_framer.feedBody(available - m_unread);
    } else if (const auto error = m_framer.feed(QByteArrayView(m_socket->peek(available)).sliced(m_unread))) {
        refuse(*error);
        return;
    }
    updateHolder();
    if (const auto error = reserveBody()) {
        refuse(*error);
        return;
    }
    if (m_framer.completedRequests() != completedBefore && owesTooMuch()) {
        cutForUnreadReplies();
        return;
    }
    const qint64 arrived = available - m_unread;
    m_unread = available;
    const RequestFramer::Phase phase = m_framer.phase();
    const bool requestUnderWay = phase == RequestFramer::Phase::Head || phase == RequestFramer::Phase::Body;
    if (requestUnderWay
        && (phaseBefore == RequestFramer::Phase::BetweenRequests || m_framer.completedRequests() != completedBefore)) {
        m_requestStartMs = nowMs();
        m_requestBytes = 0;
        m_pace.start(m_requestStartMs);
    }
    m_requestBytes += arrived;
    if (phase == RequestFramer::Phase::Head)
        m_pace.note(nowMs(), m_requestBytes);
    if (phase == RequestFramer::Phase::Body) {
        if (phaseBefore != RequestFramer::Phase::Body || m_framer.completedRequests() != completedBefore) {
            m_headEndMs = nowMs();
            m_bodyStartMs = 0;
        }
        if (m_bodyStartMs == 0 && m_framer.bodyReceived() > 0) {
            m_bodyStartMs = nowMs();
            m_pace.start(m_bodyStartMs);
        }
        m_pace.note(nowMs(), m_framer.bodyReceived());
    }
    // Set here too: after a request it cannot parse, Qt's parser leaves the connection open and
    // disconnects it from every slot, afterParser included; the deadline then closes it.
    updateDeadline();
}

void GuardedConnection::afterParser()
{
    if (m_server.isNull())
        return;
    m_unread = m_socket->bytesAvailable();
    updateDeadline();
    // The parser has read every request; the last one asked to end here.
    if (m_framer.phase() == RequestFramer::Phase::BetweenRequests && m_unread == 0 && m_framer.closeRequested()) {
        if (m_replies.hasPending())
            m_closeWhenReplied = true;
        else
            m_socket->disconnectFromHost();
    }
}

void GuardedConnection::sendReply(ReplyOrder::Ticket ticket, ReplyOrder::Write write, qint64 bytes)
{
    holdReply(bytes);
    // A reply being taken is progress, however large: only what was written before it and is
    // still unread when its turn comes may be too much.
    m_replies.fill(ticket, [this, write = std::move(write), bytes] {
        m_leftTooMuchUnread = m_leftTooMuchUnread || leavesTooMuchUnread();
        if (!m_leftTooMuchUnread)
            writeReply(write, bytes);
    });
    if (m_leftTooMuchUnread) {
        cutForUnreadReplies();
        return;
    }
    if (m_closeWhenReplied && !m_replies.hasPending())
        m_socket->disconnectFromHost();
    if (m_server)
        m_server->shareReplies();
}

void GuardedConnection::cutForUnreadReplies()
{
    // Its replies stay unread: nothing more is read from it, and what it was owed goes.
    log(503);
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    end(GuardedTcpServer::tooManyConnections());
}

bool GuardedConnection::owesTooMuch() const
{
    const ConnectionLimits &limits = m_server->limits();
    const qint64 inFlight = m_framer.completedRequests() - qint64(m_replies.writtenCount());
    return inFlight > limits.maxRepliesInFlight || leavesTooMuchUnread();
}

bool GuardedConnection::leavesTooMuchUnread() const
{
    return m_server && m_socket->bytesToWrite() > m_server->limits().maxUnreadReplyBytes;
}

void GuardedConnection::holdReply(qint64 bytes)
{
    if (!m_server)
        return;
    // Its replies not taken yet go with it to the holder it has now.
    const qint64 held = m_replyBytesHeld + bytes;
    m_server->replies().give(m_replyHolder, m_replyBytesHeld);
    m_replyHolder = m_holder;
    m_server->replies().take(m_replyHolder, held);
    m_replyBytesHeld = held;
}

void GuardedConnection::writeReply(const ReplyOrder::Write &write, qint64 bytes)
{
    if (m_server && m_socket->bytesToWrite() == 0) {
        m_takingPace.start(nowMs());
        m_repliesTaken = 0;
        m_replyBeingReadBytes = bytes;
    }
    write();
}

qint64 GuardedConnection::unreadReplyBytes(qint64 nowMs) const
{
    if (m_replyBytesHeld == 0 || !m_server)
        return 0;
    // The reply its client is taking, as long as it takes it at the floor rate and fast enough to
    // have it whole within its time; what follows it, or waits behind one still being made, is
    // left unread.
    const ConnectionLimits &limits = m_server->limits();
    const qint64 floorBytesPerSecond =
        std::max(limits.minRequestBytesPerSecond, m_replyBeingReadBytes * 1000 / limits.replyTakingTimeMs);
    const bool beingRead =
        m_socket->bytesToWrite() > 0 && !m_takingPace.isBelow(nowMs, floorBytesPerSecond, limits.slowRequestGraceMs);
    const qint64 leftOfReplyBeingRead = beingRead ? std::max<qint64>(0, m_replyBeingReadBytes - m_repliesTaken) : 0;
    return std::max<qint64>(0, m_replyBytesHeld - leftOfReplyBeingRead);
}

void GuardedConnection::replyTaken(qint64 bytes)
{
    const qint64 given = std::min(bytes, m_replyBytesHeld);
    if (m_server) {
        m_server->replies().give(m_replyHolder, given);
        m_server->freedReplies().freed(given);
    }
    m_replyBytesHeld -= given;
}

void GuardedConnection::releaseReplies()
{
    replyTaken(m_replyBytesHeld);
}

void GuardedConnection::updateDeadline()
{
    const ConnectionLimits &limits = m_server->limits();
    switch (m_framer.phase()) {
    case RequestFramer::Phase::BetweenRequests:
        // A new request while replies wait unread does not put off the idle time-out: only the
        // client taking them does (bytesWritten).
        if (m_framer.completedRequests() != m_completedSeen && m_socket->bytesToWrite() == 0)
            m_deadlineMs = nowMs() + limits.idleTimeoutMs;
        break;
    case RequestFramer::Phase::Head:
        m_deadlineMs = m_requestStartMs + limits.headerTimeoutMs;
        break;
    case RequestFramer::Phase::Body:
        m_deadlineMs = m_requestStartMs + limits.requestTimeoutMs;
        break;
    case RequestFramer::Phase::Upgraded:
        m_deadlineMs = 0;
        break;
    }
    m_completedSeen = m_framer.completedRequests();
}

void GuardedConnection::updateHolder()
{
    if (m_framer.authorization() != m_holderAuthorization)
        takeHolder();
}

void GuardedConnection::takeHolder()
{
    m_holderAuthorization = m_framer.authorization();
    const std::optional<QString> signedIn = m_server->holderOf(m_holderAuthorization);
    m_signedIn = signedIn.has_value();
    m_holder = signedIn && !signedIn->isEmpty() ? *signedIn : m_addressHolder;
}

std::optional<HttpError> GuardedConnection::reserveBody()
{
    const ConnectionLimits &limits = m_server->limits();
    const qint64 needed = m_framer.bodyBytes();
    const BodyBudget::Hold hold{needed, m_framer.bodyIsJson() && needed > limits.largeJsonBodyBytes};
    // The request under way holds it: the next one's body, even of the same length and in the
    // same arrival as the end of this one's, is held anew, its token checked.
    const qint64 request = m_framer.completedRequests();
    if (hold.bytes == m_bodyHold.bytes && hold.largeJson == m_bodyHold.largeJson && request == m_bodyRequest)
        return std::nullopt;
    releaseBody();
    // What the bodies in flight may take goes to clients who can use it, checked before any of it
    // is taken (the token as it is now: it may have been signed out since it was last seen), each
    // holder within its share.
    if (needed > limits.maxBodyBytesWithoutSignIn) {
        takeHolder();
        if (!m_signedIn)
            return HttpError::unauthorized();
    }
    // The bodies of clients without a sign-in (the sign-in's own requests, a refresh: small ones)
    // are held apart from those of users without a company, who hold as the same address.
    const QString &holder = m_signedIn ? m_holder : m_holderWithoutSignIn;
    if (!m_server->bodies().reserve(holder, hold)) {
        return HttpError(HttpError::StatusCode::ServiceUnavailable,
                         QStringLiteral("Too much is being uploaded at once; try again shortly"),
                         QStringLiteral("busy"));
    }
    m_bodyHolder = holder;
    m_bodyHold = hold;
    m_bodyRequest = request;
    return std::nullopt;
}

void GuardedConnection::releaseBody()
{
    if (m_server)
        m_server->bodies().release(m_bodyHolder, m_bodyHold);
    m_bodyHold = {};
}

void GuardedConnection::refuse(const HttpError &error)
{
    releaseBody();
    // Qt's parser never sees this request: the connection answers it and closes. What the
    // client still sends is read and dropped, so that closing does not reset the connection
    // before the client has read the reply.
    m_refused = true;
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    if (m_socket->isTransactionStarted())
        m_socket->rollbackTransaction();
    m_socket->skip(m_socket->bytesAvailable());
    connect(m_socket, &QTcpSocket::readyRead, this, [this] { m_socket->skip(m_socket->bytesAvailable()); });
    connect(m_socket, &QTcpSocket::bytesWritten, this, &GuardedConnection::replied);
    m_socket->write(error.closingReply());
    m_deadlineMs = nowMs() + m_server->limits().lingerTimeoutMs;
    log(int(error.status()));
}

void GuardedConnection::replied()
{
    // The reply is out: send the end of the stream, keep reading until the client closes.
    if (m_socket->bytesToWrite() == 0)
        ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
}

void GuardedConnection::log(int status) const
{
    RequestLog::writeRefused(m_framer.method(), m_framer.target(), status);
}

qint64 GuardedConnection::nowMs() const
{
    return m_server->nowMs();
}
