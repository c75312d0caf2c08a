#pragma once

#include "upload_sizes.h"
#include "wire/multipart_form.h"

#include <QStringList>
#include <QUrl>

#include <optional>

class QHttpServerRequest;

// The multipart form of a knowledge-item upload, read field by field. Every refusal is an
// HttpError whose "detail" says what is wrong, which the app shows as it is: 413 for a file
// over the knowledge file limit or a body over the upload limit, 415 for a body that is not
// multipart/form-data, 422 for a malformed body or field. Fields the form does not ask for are
// ignored.
class KnowledgeForm
{
public:
    static constexpr qsizetype kMaximumFileBytes = UploadSizes::kMaximumKnowledgeFileBytes;
    // The file and room for the other fields, which their own limits keep far smaller.
    static constexpr qsizetype kMaximumUploadBytes = kMaximumFileBytes + UploadSizes::kMegabyte;
    static constexpr qsizetype kMaximumAddressLength = 2048;
    static constexpr qsizetype kMaximumListedAddresses = 25;
    static constexpr qsizetype kMaximumFileNameLength = 255;

    explicit KnowledgeForm(const QHttpServerRequest &request);

    // A field given at most once, as UTF-8 text of at most maximumLength characters.
    std::optional<QString> text(const QString &field, qsizetype maximumLength) const;
    // As text, and not blank.
    std::optional<QString> nonBlankText(const QString &field, qsizetype maximumLength) const;
    // "true" or "false".
    std::optional<bool> flag(const QString &field) const;
    // An http or https address, trimmed; an empty value stays empty (it clears the address).
    std::optional<QString> webAddress(const QString &field) const;
    // Every value of a repeated field, each an http or https address.
    std::optional<QStringList> webAddresses(const QString &field) const;
    // The "file" part with its name; none when there is no file part.
    const MultipartForm::Part *file() const;

    // A field that must be present.
    template<typename T>
    static T required(std::optional<T> value, const QString &field)
    {
        if (!value)
            missing(field);
        return *value;
    }
    [[noreturn]] static void missing(const QString &field);

private:
    const MultipartForm::Part *single(const QString &field) const;
    static QString valueOf(const MultipartForm::Part &part, qsizetype maximumLength);
    static QString checkedAddress(const QString &field, const QString &value);

    MultipartForm m_form;
};
