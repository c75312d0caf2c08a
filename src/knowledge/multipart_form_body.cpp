/*
 * Each part is appended to one byte array as it is added. finished() and aroundFile() only read
 * that array and add the closing line, so one body can be finished or split around a file without
 * being changed.
 */
#include "knowledge/multipart_form_body.h"

#include "api/json_writer.h"

#include <QUuid>

namespace {
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
} // namespace

QString MultipartFormBody::makeBoundary()
{
    return QStringLiteral("Boundary-") + JsonWriting::uuidText(QUuid::createUuid());
}

MultipartFormBody::MultipartFormBody(QString boundary)
    : m_boundary(std::move(boundary))
{
}

QByteArray MultipartFormBody::contentType() const
{
    return QByteArrayLiteral("multipart/form-data; boundary=") + m_boundary.toUtf8();
}

QByteArray MultipartFormBody::quotedParameterText(const QString &text)
{
    QByteArray escaped;
    const QByteArray bytes = text.toUtf8();
    escaped.reserve(bytes.size());
    // Works on UTF-8 bytes. Multi-byte sequences never contain these four ASCII values, so
    // non-ASCII characters pass through whole.
    for (const char c : bytes) {
        if (c == '\\' || c == '"')
            escaped.append('\\').append(c);
        else if (c == '\r' || c == '\n')
            escaped.append(' ');
        else
            escaped.append(c);
    }
    return escaped;
}

void MultipartFormBody::addDisposition(const QString &name, const QString *fileName)
{
    // Each part opens with "--" and the boundary, then its Content-Disposition line.
    m_body += "--" + m_boundary.toUtf8() + kLineEnd;
    m_body += "Content-Disposition: form-data; name=\"" + quotedParameterText(name) + '"';
    if (fileName)
        m_body += "; filename=\"" + quotedParameterText(*fileName) + '"';
    m_body += kLineEnd;
}

void MultipartFormBody::addText(const QString &name, const QString &value)
{
    addDisposition(name, nullptr);
    // The empty line ends the part's headers, and the value follows it.
    m_body += kLineEnd;
    m_body += value.toUtf8() + kLineEnd;
}

QByteArray MultipartFormBody::finished() const
{
    return m_body + closingLine();
}

MultipartFormBody::AroundFile MultipartFormBody::aroundFile(const QString &name, const QString &fileName) const
{
    // Works on a copy, so this body stays as it was and can still be finished or split again.
    MultipartFormBody withFile(*this);
    withFile.addDisposition(name, &fileName);
    withFile.m_body += "Content-Type: application/octet-stream" + kLineEnd;
    withFile.m_body += kLineEnd;
    // The tail starts with CR LF, which ends the file's bytes before the closing boundary line.
    return {withFile.m_body, kLineEnd + closingLine()};
}

QByteArray MultipartFormBody::closingLine() const
{
    return "--" + m_boundary.toUtf8() + "--" + kLineEnd;
}
