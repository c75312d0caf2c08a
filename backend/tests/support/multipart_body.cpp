/*
 * Appends form-data parts to one byte buffer in call order, each opened by the boundary delimiter
 * and ended with CRLF. finish adds the closing delimiter to a copy, so it can be called again and
 * parts can still be added afterwards.
 */
#include "support/multipart_body.h"

MultipartBody::MultipartBody(QByteArray boundary)
    : m_boundary(std::move(boundary))
{
}

MultipartBody &MultipartBody::text(const QString &name, const QString &value)
{
    m_body += "--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + name.toUtf8() + "\"\r\n\r\n" +
        value.toUtf8() + "\r\n";
    return *this;
}

MultipartBody &MultipartBody::file(const QByteArray &fileNameHeader, const QByteArray &bytes,
                                   const QByteArray &fieldName)
{
    m_body += "--" + m_boundary + "\r\nContent-Disposition: form-data; name=\"" + fieldName + "\"; filename=\"" +
        fileNameHeader + "\"\r\nContent-Type: application/octet-stream\r\n\r\n" + bytes + "\r\n";
    return *this;
}

QByteArray MultipartBody::finish() const
{
    return m_body + "--" + m_boundary + "--\r\n";
}
