#pragma once

#include "support/http_client.h"

#include <QByteArrayView>
#include <QHostAddress>
#include <QTcpSocket>

// A client connection that writes raw bytes, for requests no HTTP library would send: half a
// head, a body that never ends, a lying Host. Waiting runs the event loop, so a backend in the
// same process goes on serving meanwhile.
class RawConnection
{
public:
    static constexpr int kWaitMs = 5000;

    // Connects to 127.0.0.1 from the given local address (by default the system's choice).
    explicit RawConnection(quint16 port, const QHostAddress &from = QHostAddress());

    // Whether the connection is open, once what this process has to do (a backend closing its
    // end) is done.
    bool isConnected();
    // Writes the bytes, waits until the system has taken them and lets a backend in this
    // process read them.
    void send(QByteArrayView bytes);
    // Writes the bytes and waits until the other end's system holds them, without letting a
    // backend in this process run: they wait there unread, as while its thread is busy. False
    // when they could not all be handed over.
    bool sendUnread(QByteArrayView bytes);
    // Waits for one whole reply (the head and a body of its Content-Length); status 0 when none
    // came before the connection closed or `waitMs` passed. A reply that comes only once work of
    // the backend's own bound has been done (a document's check) is waited for up to that bound.
    HttpReply readReply(int waitMs = kWaitMs);
    // Waits until the first bytes of a reply have arrived, also when replies are left unread.
    bool waitForReplyToBegin();
    // Whether any of a reply has arrived, without waiting.
    bool hasReceived() const { return !m_received.isEmpty(); }
    // Waits until the server has closed the connection; false when it is still open.
    bool waitForClose();
    // From now on takes nothing of what arrives: replies stay with the system, then the server.
    void leaveRepliesUnread();

private:
    QTcpSocket m_socket;
    QByteArray m_received;
};

// A request written whole, as a client that has sent it and waits: with the access token, and the
// body of that content type (none: no body).
QByteArray rawRequest(quint16 port, const QByteArray &method, const QByteArray &path, const QString &accessToken,
                      const QByteArray &contentType = {}, const QByteArray &body = {});
