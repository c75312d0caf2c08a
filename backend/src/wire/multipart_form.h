#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// A multipart/form-data body read strictly: the boundary from the Content-Type header, every
// delimiter followed by CRLF or the closing "--", part headers as CRLF-terminated lines with no
// folding, bare CR or LF or control characters, one Content-Disposition "form-data" with a
// "name" per part, and the closing delimiter present. Anything else is refused with a reason
// that can be shown to the sender. Names and file names are data only: nothing here or in its
// callers turns them into paths. The body is read once from start to end; the form keeps it (a
// shared copy, no bytes copied) and each part's body is a view into it, valid while the form is.
class MultipartForm {
public:
    struct Part {
        QString name;
        std::optional<QString> fileName; // present for a file part, possibly empty
        QByteArray contentType; // as sent, empty when the part has none
        QByteArrayView body;    // into the form's body
    };

    static constexpr int kMaximumParts = 200;
    static constexpr int kMaximumHeaderBytes = 8 * 1024; // the header block of one part
    static constexpr int kMaximumBoundaryLength = 70;

    // The form, or the reason it was refused.
    static std::variant<MultipartForm, QString> parse(const QByteArray &contentType, const QByteArray &body);

    const QList<Part> &parts() const { return m_parts; }

    // The parts with that name, in body order.
    QList<const Part *> named(const QString &name) const;

private:
    QByteArray m_body;
    QList<Part> m_parts;
};
