#include "http/sharing_socket.h"

#include <utility>

qint64 SharingSocket::writeData(const char *data, qint64 size)
{
    if (m_body.isEmpty() || data != m_body.constData() || size != m_body.size())
        return QTcpSocket::writeData(data, size);
    // Written again as the array: the socket's buffer then keeps the array itself.
    const QByteArray body = std::exchange(m_body, QByteArray());
    return write(body);
}
