/*
 * Reads a knowledge upload's multipart body: the constructor checks the body size and content type
 * and parses the body once. After that, each accessor finds its field by name, checks it and
 * refuses with an HttpError. Text fields go through single, which allows a field only once, and
 * valueOf, which requires UTF-8 text within a length. flag and webAddress build on text,
 * webAddresses reads a repeated field, and file checks the file part.
 */
#include "knowledge/knowledge_form.h"

#include "wire/http_error.h"

#include <QHttpServerRequest>
#include <QStringDecoder>

namespace {

[[noreturn]] void refuse(const QString &message)
{
    throw HttpError::described(HttpError::StatusCode::UnprocessableEntity, message, QStringLiteral("invalid_form"));
}

MultipartForm parsed(const QHttpServerRequest &request)
{
    // The size is checked before parsing, so an oversized body is refused with 413 without being
    // parsed.
    if (request.body().size() > KnowledgeForm::kMaximumUploadBytes) {
        throw HttpError::described(HttpError::StatusCode::PayloadTooLarge,
                                   QStringLiteral("The upload is larger than %1, the most the knowledge base "
                                                  "takes in one upload")
                                       .arg(UploadSizes::megabytes(KnowledgeForm::kMaximumUploadBytes)),
                                   QStringLiteral("payload_too_large"));
    }
    const QByteArray contentType = request.value("Content-Type");
    // The match ignores case and surrounding space, so "Multipart/Form-Data; boundary=x" passes;
    // the full header goes to parse for its boundary.
    if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) {
        throw HttpError::described(HttpError::StatusCode::UnsupportedMediaType,
                                   QStringLiteral("The body must be multipart/form-data"),
                                   QStringLiteral("unsupported_media_type"));
    }
    auto result = MultipartForm::parse(contentType, request.body());
    if (const auto *reason = std::get_if<QString>(&result))
        refuse(*reason);
    return std::get<MultipartForm>(std::move(result));
}

} // namespace

KnowledgeForm::KnowledgeForm(const QHttpServerRequest &request)
    : m_form(parsed(request))
{
}

void KnowledgeForm::missing(const QString &field)
{
    refuse(QStringLiteral("The field \"%1\" is required").arg(field));
}

const MultipartForm::Part *KnowledgeForm::single(const QString &field) const
{
    const auto parts = m_form.named(field);
    // A field sent twice is refused rather than one of its values being picked.
    if (parts.size() > 1)
        refuse(QStringLiteral("The field \"%1\" is given more than once").arg(field));
    return parts.isEmpty() ? nullptr : parts.constFirst();
}

QString KnowledgeForm::valueOf(const MultipartForm::Part &part, qsizetype maximumLength)
{
    // A part with a file name counts as a file even when it is in a text field.
    if (part.fileName)
        refuse(QStringLiteral("The field \"%1\" must be text, not a file").arg(part.name));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString value = decoder.decode(part.body);
    // Invalid UTF-8 and an embedded NUL are both refused.
    if (decoder.hasError() || value.contains(QChar(0)))
        refuse(QStringLiteral("The field \"%1\" is not UTF-8 text").arg(part.name));
    // Length counts UTF-16 code units, so a character outside the Basic Multilingual Plane counts
    // as two.
    if (value.size() > maximumLength)
        refuse(QStringLiteral("The field \"%1\" is longer than %2 characters").arg(part.name).arg(maximumLength));
    return value;
}

std::optional<QString> KnowledgeForm::text(const QString &field, qsizetype maximumLength) const
{
    const MultipartForm::Part *part = single(field);
    if (!part)
        return std::nullopt;
    return valueOf(*part, maximumLength);
}

std::optional<QString> KnowledgeForm::nonBlankText(const QString &field, qsizetype maximumLength) const
{
    auto value = text(field, maximumLength);
    if (value && value->trimmed().isEmpty())
        refuse(QStringLiteral("The field \"%1\" cannot be empty").arg(field));
    return value;
}

std::optional<bool> KnowledgeForm::flag(const QString &field) const
{
    // Five is the length of "false"; a longer value is refused as too long rather than as not a
    // flag.
    const auto value = text(field, 5);
    if (!value)
        return std::nullopt;
    if (*value == QLatin1String("true"))
        return true;
    if (*value == QLatin1String("false"))
        return false;
    refuse(QStringLiteral("The field \"%1\" must be true or false").arg(field));
}

QString KnowledgeForm::checkedAddress(const QString &field, const QString &value)
{
    const QString trimmed = value.trimmed();
    const QUrl address(trimmed, QUrl::StrictMode);
    const QString scheme = trimmed.section(QLatin1Char(':'), 0, 0).toLower();
    if (!address.isValid() || address.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        refuse(QStringLiteral("The field \"%1\" must be a web address starting with http:// or https://").arg(field));
    }
    return trimmed;
}

std::optional<QString> KnowledgeForm::webAddress(const QString &field) const
{
    const auto value = text(field, kMaximumAddressLength);
    // Absent stays absent and blank becomes an empty string, so the caller can tell "not given"
    // from "cleared".
    if (!value || value->trimmed().isEmpty())
        return value ? std::optional<QString>(QString()) : std::nullopt;
    return checkedAddress(field, *value);
}

std::optional<QStringList> KnowledgeForm::webAddresses(const QString &field) const
{
    // Unlike text, this field may repeat. Each value is checked on its own, and a blank one is
    // refused because it has no host.
    const auto parts = m_form.named(field);
    if (parts.isEmpty())
        return std::nullopt;
    if (parts.size() > kMaximumListedAddresses)
        refuse(QStringLiteral("The field \"%1\" lists more than %2 addresses").arg(field).arg(kMaximumListedAddresses));
    QStringList addresses;
    for (const MultipartForm::Part *part : parts)
        addresses.append(checkedAddress(field, valueOf(*part, kMaximumAddressLength)));
    return addresses;
}

const MultipartForm::Part *KnowledgeForm::file() const
{
    const MultipartForm::Part *part = single(QStringLiteral("file"));
    if (!part)
        return nullptr;
    // A file part with no name or a blank one is refused, so callers may read fileName unchecked.
    if (!part->fileName || part->fileName->trimmed().isEmpty())
        refuse(QStringLiteral("The file part has no file name"));
    if (part->fileName->size() > kMaximumFileNameLength)
        refuse(QStringLiteral("The file name is longer than %1 characters").arg(kMaximumFileNameLength));
    if (part->fileName->contains(QChar(0)))
        refuse(QStringLiteral("The file name holds a NUL character"));
    // This limit applies to the file part alone; the whole body was already limited before
    // parsing.
    if (part->body.size() > kMaximumFileBytes) {
        throw HttpError::described(HttpError::StatusCode::PayloadTooLarge, UploadSizes::knowledgeFileTooLarge(),
                                   QStringLiteral("payload_too_large"));
    }
    return part;
}
