/*
 * Serves the body as three back-to-back byte ranges (head, file bytes, tail) tracked by one
 * offset, so neither reading nor seeking needs the whole file in memory. open() takes the file's
 * size once; size() and every range boundary in readData() depend on that value afterwards.
 * readData() walks the ranges from m_offset, copying from the arrays or reading the file, and
 * moves the offset on by what it delivered.
 */
#include "knowledge/multipart_file_stream.h"

#include <algorithm>
#include <cstring>

MultipartFileStream::MultipartFileStream(QByteArray head, const QString &path, QByteArray tail)
    : m_head(std::move(head))
    , m_file(path)
    , m_tail(std::move(tail))
{
}

bool MultipartFileStream::open(OpenMode mode)
{
    if ((mode & ReadWrite) != ReadOnly || !m_file.open(QIODevice::ReadOnly)) {
        setErrorString(m_file.errorString());
        return false;
    }
    // Fixed here: if the file grows later, bytes past this size are never sent.
    m_fileSize = m_file.size();
    m_offset = 0;
    // Unbuffered: the network reads what it sends, nothing is read ahead.
    return QIODevice::open(ReadOnly | Unbuffered);
}

void MultipartFileStream::close()
{
    m_file.close();
    QIODevice::close();
}

bool MultipartFileStream::seek(qint64 position)
{
    // A position equal to size() is accepted; it is the end, where a read copies nothing.
    if (position < 0 || position > size() || !QIODevice::seek(position))
        return false;
    m_offset = position;
    return true;
}

qint64 MultipartFileStream::readData(char *data, qint64 maxSize)
{
    const qint64 fileStart = m_head.size();
    // Example: a 100-byte head and a 1000-byte file put the file's bytes at offsets 100 to 1099
    // and start the tail at 1100.
    const qint64 tailStart = fileStart + m_fileSize;
    qint64 done = 0;
    while (done < maxSize && m_offset < size()) {
        qint64 count = 0;
        if (m_offset < fileStart) {
            count = std::min(maxSize - done, fileStart - m_offset);
            std::memcpy(data + done, m_head.constData() + m_offset, size_t(count));
        } else if (m_offset < tailStart) {
            // The file is seeked only when its position disagrees with the offset, as after a
            // seek() on this device.
            if (m_file.pos() != m_offset - fileStart && !m_file.seek(m_offset - fileStart))
                count = -1;
            else
                count = m_file.read(data + done, std::min(maxSize - done, tailStart - m_offset));
            if (count <= 0) {
                setErrorString(m_file.error() != QFileDevice::NoError
                                   ? m_file.errorString()
                                   : QStringLiteral("The file became shorter while it was sent"));
                // Bytes already copied in this call are still delivered. Only a call that copied
                // nothing returns -1.
                return done > 0 ? done : -1;
            }
        } else {
            count = std::min(maxSize - done, size() - m_offset);
            std::memcpy(data + done, m_tail.constData() + (m_offset - tailStart), size_t(count));
        }
        done += count;
        m_offset += count;
    }
    return done;
}
