#pragma once

#include "http/arrival_pace.h"
#include "http/body_budget.h"
#include "http/reply_order.h"
#include "http/request_framer.h"

#include <QObject>
#include <QPointer>

class GuardedTcpServer;
class QTcpSocket;

// Watches one accepted connection for its server: follows its requests with a RequestFramer
// on the bytes as they arrive, before Qt's parser reads them, and refuses a request that breaks
// a limit with its error reply; keeps the connection's deadline (head, body or idle time-out).
// Writes the replies to the connection's requests in their order, and holds a close the last
// request asked for until its reply is out. A child of its socket, so it lives exactly as long
// as the socket does.
class GuardedConnection : public QObject
{
public:
    // Starts watching the bytes; call before the socket is handed to Qt's parser.
    GuardedConnection(QTcpSocket *socket, GuardedTcpServer *server, qint64 acceptedAtMs);
    ~GuardedConnection() override;

    // Call once the socket has been handed to Qt's parser: from then on, notes after each
    // arrival what the parser left unread.
    void followParser();

    // Whether the deadline has passed (the idle time-out not while a reply is being made), or
    // the request under way arrives slower than the floor rate; a connection that was upgraded
    // has neither. Notes what has arrived by now.
    bool hasExpired(qint64 nowMs);
    // Whether the connection may be closed to make room for a new one: kept alive with nothing
    // under way (no request being received or answered, nothing unread or unwritten, not
    // upgraded), or receiving a request whose reply has not begun; and, when its holder holds
    // more than its share, also while its replies are being made (not when upgraded).
    bool canGiveWay(bool holderBeyondShare) const;
    // Whether it is kept alive with nothing under way.
    bool isIdle() const;
    // Whether replies to its requests are still being made or written.
    bool hasRepliesToMake() const;
    // Since when it has waited: for its next request, or for the rest of the one under way.
    qint64 waitingSinceMs() const;
    // Who holds it: the company its last request was signed in as,
    // else the client's address as the rate limits tell clients apart.
    const QString &holder() const { return m_holder; }
    // Ends the connection (a request under way gets the time-out reply first).
    void close();
    // Ends the connection for a new one (a request under way, or one whose reply is still being
    // made, gets the busy reply first; what was being made for it is dropped).
    void giveWay();

    // A place for the reply of the request Qt's parser has just handed over, taken before
    // the parser moves on to the next one.
    ReplyOrder::Ticket reserveReply() { return m_replies.reserve(); }
    // Writes the reply of so many bytes when its turn comes (write is called then, on this
    // thread); until the client has taken it, its holder holds it in the server's replies. A
    // client that left the replies written before it unread beyond what it may owe is cut
    // instead.
    void sendReply(ReplyOrder::Ticket ticket, ReplyOrder::Write write, qint64 bytes);
    // Whose share of the server's replies its replies made and not taken yet are.
    const QString &replyHolder() const { return m_replyHolder; }
    // The bytes of those its client leaves unread: all but what is left of the reply it is taking,
    // while it takes that one at the floor rate of replies (a reply being read is never cut for
    // others).
    qint64 unreadReplyBytes(qint64 nowMs) const;
    // Ends the connection, its replies not taken dropped: its client leaves them unread, or its
    // holder holds more than its share of the replies when they are more than the backend keeps.
    void cutForUnreadReplies();

private:
    bool isReceivingRequest() const;
    // Whether the request under way arrives slower than the floor rate allows.
    bool isBelowFloorRate(qint64 nowMs);
    // The bytes the client has sent that this machine holds and the socket has not read yet.
    qint64 bytesWaitingInSystem() const;
    // Whether all its requests are in and it waits for a reply still being made, with all that
    // was written before it taken by the client.
    bool awaitsReply() const;
    void end(const HttpError &replyToRequestUnderWay);
    // Writes the error as the reply to the last request, before the connection ends.
    void answerLast(const HttpError &error);
    void beforeParser();
    void afterParser();
    void updateDeadline();
    // Takes the holder the request under way names, when its Authorization header is not the
    // one the holder was taken from; takeHolder takes it again in any case.
    void updateHolder();
    void takeHolder();
    // The error to refuse the request with when its body cannot be received now.
    std::optional<HttpError> reserveBody();
    void releaseBody();
    void refuse(const HttpError &error);
    // Whether the client has sent more requests than it may while it leaves its replies unread.
    bool owesTooMuch() const;
    // Whether the replies written that its client has not taken are more than it may owe.
    bool leavesTooMuchUnread() const;
    // Counts a reply made in the server's replies, as its holder's.
    void holdReply(qint64 bytes);
    // Writes a reply of so many bytes whose turn has come; when its client had nothing left to
    // take, it is the reply being read, whose taking is timed.
    void writeReply(const ReplyOrder::Write &write, qint64 bytes);
    // The client has taken so many bytes of its replies.
    void replyTaken(qint64 bytes);
    void releaseReplies();
    void replied();
    void log(int status) const;
    qint64 nowMs() const;

    QTcpSocket *m_socket;
    QPointer<GuardedTcpServer> m_server;
    QString m_addressHolder;
    QString m_holder;
    QString m_holderWithoutSignIn;    // of the bodies of requests without a sign-in
    QByteArray m_holderAuthorization; // the Authorization header m_holder was taken from
    bool m_signedIn = false;
    RequestFramer m_framer;
    ReplyOrder m_replies;
    bool m_closeWhenReplied = false; // the last request asked to close, and its reply is still to come
    qint64 m_unread = 0;             // bytes the parser left unread after the last arrival
    qint64 m_completedSeen = 0;
    qint64 m_requestStartMs = 0;
    qint64 m_requestBytes = 0; // of the request under way, so far
    qint64 m_headEndMs = 0;    // when the head of the request under way ended
    qint64 m_bodyStartMs = 0;  // when the first bytes of its body arrived (0: none yet)
    ArrivalPace m_pace;        // of the head under way, or of the body once it has begun
    qint64 m_deadlineMs = 0;   // 0: none
    QString m_bodyHolder;      // whose share of the server's bodies in flight m_bodyHold is
    BodyBudget::Hold m_bodyHold;
    qint64 m_bodyRequest = 0; // the request m_bodyHold is for, as the framer counts them
    bool m_refused = false;
    QString m_replyHolder;     // whose share of the server's replies m_replyBytesHeld is
    qint64 m_replyBytesHeld = 0;
    ArrivalPace m_takingPace;         // of the replies written, since the client last had none to take
    qint64 m_repliesTaken = 0;        // bytes of them taken since then
    qint64 m_replyBeingReadBytes = 0; // the first of them, the reply being read
    bool m_leftTooMuchUnread = false;
};
