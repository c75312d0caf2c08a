#pragma once

#include <QByteArray>
#include <QTcpSocket>

// A connection's socket that takes the body of the reply being written as the bytes it is: its
// write buffer shares them instead of copying them, so a reply of a hundred megabytes is held
// once until the client has taken it.
class SharingSocket : public QTcpSocket
{
    Q_OBJECT

public:
    using QTcpSocket::QTcpSocket;

    // Writes the reply through write, its body, when written whole, shared.
    template<typename Write>
    void writeSharing(const QByteArray &body, Write write)
    {
        m_body = body;
        write();
        m_body = QByteArray();
    }

protected:
    qint64 writeData(const char *data, qint64 size) override;

private:
    QByteArray m_body; // of the reply being written
};
