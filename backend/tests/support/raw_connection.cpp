#include "support/raw_connection.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTest>

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <thread>

RawConnection::RawConnection(quint16 port, const QHostAddress &from)
{
    QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { m_received += m_socket.readAll(); });
    if (!from.isNull())
        m_socket.bind(from);
    m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    // Whether it worked shows in isConnected().
    static_cast<void>(
        QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::ConnectedState; }, kWaitMs));
}

bool RawConnection::isConnected()
{
    // Over loopback a close by the other end has arrived once this process's closing is done.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    return m_socket.state() == QAbstractSocket::ConnectedState;
}

void RawConnection::send(QByteArrayView bytes)
{
    m_socket.write(bytes.data(), bytes.size());
    // Whether it worked shows in the reply.
    static_cast<void>(QTest::qWaitFor(
        [this] { return m_socket.bytesToWrite() == 0 || m_socket.state() != QAbstractSocket::ConnectedState; },
        kWaitMs));
    // Over loopback the bytes are at the other end once written: one round of events lets a
    // backend in this process read them before the test moves its clock.
    QCoreApplication::processEvents();
}

bool RawConnection::sendUnread(QByteArrayView bytes)
{
    if (m_socket.write(bytes.data(), bytes.size()) != bytes.size() || !m_socket.flush() || m_socket.bytesToWrite() != 0)
        return false;
    // Over loopback the other end has the bytes once it has acknowledged them all.
    const QDeadlineTimer deadline(kWaitMs);
    int unacknowledged = 0;
    while (::ioctl(int(m_socket.socketDescriptor()), SIOCOUTQ, &unacknowledged) == 0 && unacknowledged > 0
           && !deadline.hasExpired())
        std::this_thread::yield();
    return unacknowledged == 0;
}

HttpReply RawConnection::readReply(int waitMs)
{
    HttpReply reply;
    qsizetype replyEnd = -1;
    const auto complete = [&] {
        const qsizetype headEnd = m_received.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        const QList<QByteArray> lines = m_received.left(headEnd).split('\n');
        reply = HttpReply{};
        const QList<QByteArray> statusLine = lines.first().split(' ');
        reply.status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
        qint64 length = 0;
        for (qsizetype index = 1; index < lines.size(); ++index) {
            const QByteArray line = lines.at(index).trimmed();
            const qsizetype colon = line.indexOf(':');
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            reply.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        if (m_received.size() < headEnd + 4 + length)
            return false;
        reply.body = m_received.mid(headEnd + 4, length);
        replyEnd = headEnd + 4 + length;
        return true;
    };
    const auto closed = [this] { return m_socket.state() == QAbstractSocket::UnconnectedState; };
    if (!QTest::qWaitFor([&] { return complete() || closed(); }, waitMs) || !complete())
        return {};
    m_received.remove(0, replyEnd);
    return reply;
}

bool RawConnection::waitForClose()
{
    return QTest::qWaitFor([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; }, kWaitMs);
}

void RawConnection::leaveRepliesUnread()
{
    QObject::disconnect(&m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    m_socket.setReadBufferSize(1);
    // A small window: the system holds little of the replies on this side.
    m_socket.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
}

bool RawConnection::waitForReplyToBegin()
{
    return QTest::qWaitFor([this] { return !m_received.isEmpty() || m_socket.bytesAvailable() > 0; }, kWaitMs);
}

QByteArray rawRequest(quint16 port, const QByteArray &method, const QByteArray &path, const QString &accessToken,
                      const QByteArray &contentType, const QByteArray &body)
{
    QByteArray head = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(port)
        + "\r\nAuthorization: " + HttpClient::bearer(accessToken) + "\r\n";
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    return head + "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}
