#pragma once

#include <QByteArray>
#include <QString>

// A multipart/form-data body written byte by byte: text parts and file parts, each line ended
// by CR LF, text as UTF-8.
//
//     MultipartFormBody body(MultipartFormBody::makeBoundary());
//     body.addText(QStringLiteral("name"), name);
//     body.addFile(QStringLiteral("file"), fileName, bytes);
//     request.setRawHeader("Content-Type", body.contentType());
//     send(request, body.finished());
//
// Mend: a field name or file name goes into a quoted header parameter with its backslashes and
// double quotes escaped by a backslash and each CR and LF replaced by a blank, so no name can end
// the parameter, add a header line or start a part. Values and file bytes are written unchanged;
// they cannot end their part because the boundary is a fresh random one.
class MultipartFormBody
{
public:
    // "Boundary-" followed by a fresh random UUID in upper case: 45 characters.
    static QString makeBoundary();

    explicit MultipartFormBody(QString boundary);

    const QString &boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=<boundary>"
    QByteArray contentType() const;

    void addText(const QString &name, const QString &value);
    // A part with the file name and "Content-Type: application/octet-stream".
    void addFile(const QString &name, const QString &fileName, const QByteArray &bytes);

    // The parts written so far followed by the closing line.
    QByteArray finished() const;

    // The text as it goes between the double quotes of a header parameter.
    static QByteArray quotedParameterText(const QString &text);

private:
    void addDisposition(const QString &name, const QString *fileName);

    QString m_boundary;
    QByteArray m_body;
};
