#pragma once

#include <QByteArray>
#include <QString>

// A multipart/form-data body written byte by byte, as the app writes it: each part's header
// line as given, so a test can also send what a careless or hostile client would.
class MultipartBody {
public:
    explicit MultipartBody(QByteArray boundary = "Boundary-5C2F3E0A-8B1D-4C77-9E21-0F6A4D2B7C10");

    MultipartBody &text(const QString &name, const QString &value);
    // A file part; fileNameHeader is put between the quotes of filename="..." unchanged.
    MultipartBody &file(const QByteArray &fileNameHeader, const QByteArray &bytes,
                        const QByteArray &fieldName = "file");
    // Ends the body with the closing delimiter.
    QByteArray finish() const;

    QByteArray contentType() const { return "multipart/form-data; boundary=" + m_boundary; }
    QByteArray boundary() const { return m_boundary; }

private:
    QByteArray m_boundary;
    QByteArray m_body;
};
