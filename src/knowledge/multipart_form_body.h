#pragma once

#include <QByteArray>
#include <QString>

// A multipart/form-data body written byte by byte: text parts and, last, a file part, each line
// ended by CR LF, text as UTF-8. The file's bytes are not written here: they go between the two
// halves of aroundFile() while the body is sent (MultipartFileStream).
//
//     MultipartFormBody body(MultipartFormBody::makeBoundary());
//     body.addText(QStringLiteral("name"), name);
//     request.setRawHeader("Content-Type", body.contentType());
//     send(request, body.finished());   // or, with a file:
//     const auto [head, tail] = body.aroundFile(QStringLiteral("file"), fileName);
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

    // The parts written so far followed by the closing line.
    QByteArray finished() const;

    // The body with a file part at its end ("Content-Type: application/octet-stream"), split where
    // the file's bytes go: the parts so far with the file part's header, and what follows the bytes.
    struct AroundFile
    {
        QByteArray head;
        QByteArray tail;
    };
    AroundFile aroundFile(const QString &name, const QString &fileName) const;

    // The text as it goes between the double quotes of a header parameter.
    static QByteArray quotedParameterText(const QString &text);

private:
    void addDisposition(const QString &name, const QString *fileName);
    QByteArray closingLine() const;

    QString m_boundary;
    QByteArray m_body;
};
