/*
 * Reads a request's JSON body into fields for a handler. Problems go into ValidationErrors as
 * entries rather than being thrown, so one reply can list every bad field; only a wrong
 * Content-Type throws at once. The constructor parses the body and keeps it when it is an object.
 * Each accessor looks up one key, records a missing or mistyped value under ["body", key] and
 * returns nothing. When the body was not an object, the accessors return nothing and add no
 * entries, so the body's own error stands alone.
 */
#include "wire/json_body.h"

#include "wire/http_error.h"
#include "wire/wire_format.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QJsonArray location(const QString &key)
{
    return {QStringLiteral("body"), key};
}

bool isJson(const QHttpServerRequest &request)
{
    // Only the media type before any parameters counts, and case is ignored: "Application/JSON;
    // charset=utf-8" passes.
    const QByteArray type = request.value("Content-Type").split(';').constFirst().trimmed().toLower();
    return type == "application/json";
}

// The code of the \u escape at index of valid JSON; none when there is none there.
std::optional<char16_t> escapeAt(const QByteArray &json, qsizetype index)
{
    // Needs the backslash, the u and four more characters, six bytes in all.
    if (index + 6 > json.size() || json.at(index) != '\\' || json.at(index + 1) != 'u')
        return std::nullopt;
    bool ok = false;
    const uint code = json.mid(index + 2, 4).toUInt(&ok, 16);
    return ok ? std::optional<char16_t>(char16_t(code)) : std::nullopt;
}

// Whether a string of the valid JSON escapes half of a surrogate pair without the other half,
// which the parser would keep as a character that is no text.
bool hasLoneSurrogate(const QByteArray &json)
{
    for (qsizetype index = json.indexOf('\\'); index >= 0; index = json.indexOf('\\', index)) {
        const auto code = escapeAt(json, index);
        if (!code) {
            index += 2; // an escape of one character
            continue;
        }
        if (QChar::isLowSurrogate(*code))
            return true;
        if (QChar::isHighSurrogate(*code)) {
            const auto next = escapeAt(json, index + 6);
            if (!next || !QChar::isLowSurrogate(*next))
                return true;
            index += 6;
        }
        index += 6;
    }
    return false;
}

} // namespace

std::optional<QJsonValue> JsonBody::anyValue(const QHttpServerRequest &request, ValidationErrors &errors)
{
    if (!isJson(request)) {
        throw HttpError(HttpError::StatusCode::UnsupportedMediaType,
                        QStringLiteral("Send the body as application/json"), QStringLiteral("unsupported_media_type"));
    }
    // A document cannot hold a bare value, so the body is read inside an array.
    QJsonParseError parseError;
    // The brackets let a bare value such as 42 or "x" parse. A body like 1,2 parses into two
    // elements, which the size check refuses.
    const QJsonDocument document = QJsonDocument::fromJson("[" + request.body() + "]", &parseError);
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1) {
        // The offset is moved back by one for the added "[" and kept at no less than 0.
        errors.add(QStringLiteral("json_invalid"), {QStringLiteral("body"), std::max(0, parseError.offset - 1)},
                   QStringLiteral("JSON decode error"));
        return std::nullopt;
    }
    // Checked only after the parse succeeds, since hasLoneSurrogate relies on valid JSON.
    if (hasLoneSurrogate(request.body())) {
        errors.add(QStringLiteral("string_unicode"), {QStringLiteral("body")},
                   QStringLiteral("Input should be valid text: a lone UTF-16 surrogate cannot be stored"));
        return std::nullopt;
    }
    return document.array().first();
}

JsonBody::JsonBody(const QHttpServerRequest &request, ValidationErrors &errors)
    : m_errors(errors)
{
    const auto value = anyValue(request, errors);
    if (!value)
        return;
    // Any non-object, such as an array, is one error at ["body"]. m_isObject stays false, so later
    // accessors add nothing.
    if (!value->isObject()) {
        m_errors.add(QStringLiteral("model_attributes_type"), {QStringLiteral("body")},
                     QStringLiteral("Input should be a valid dictionary or object to extract fields from"));
        return;
    }
    m_object = value->toObject();
    m_isObject = true;
}

std::optional<QString> JsonBody::text(const QString &key, Echo echo)
{
    if (!m_isObject)
        return std::nullopt;
    if (!isPresent(key)) {
        m_errors.add(QStringLiteral("missing"), location(key), QStringLiteral("Field required"));
        return std::nullopt;
    }
    return optionalText(key, echo);
}

std::optional<QString> JsonBody::optionalText(const QString &key, Echo echo)
{
    if (!m_isObject || !isPresent(key))
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    // A value of the wrong type is echoed only with Echo::Value, so fields read without it never
    // have their value copied into the reply.
    if (!value.isString()) {
        m_errors.add(QStringLiteral("string_type"), location(key), QStringLiteral("Input should be a valid string"),
                     echo == Echo::Value ? std::optional<QJsonValue>(value) : std::nullopt);
        return std::nullopt;
    }
    const QString text = value.toString();
    // The limit counts UTF-16 code units, as QString::size does.
    if (text.size() > kMaximumTextLength) {
        m_errors.add(QStringLiteral("string_too_long"), location(key),
                     QStringLiteral("String should have at most %1 characters").arg(kMaximumTextLength),
                     echo == Echo::Value ? std::optional<QJsonValue>(value) : std::nullopt);
        return std::nullopt;
    }
    return text;
}

void JsonBody::reject(const QString &key, const QString &message, Echo echo)
{
    // For a value that is present but refused by a handler's own rule; the echo reads the key
    // again from the object.
    m_errors.add(QStringLiteral("value_error"), location(key), message,
                 echo == Echo::Value ? std::optional<QJsonValue>(m_object.value(key)) : std::nullopt);
}

std::optional<QString> JsonBody::id(const QString &key)
{
    const auto text = this->text(key, Echo::Value);
    if (!text)
        return std::nullopt;
    // A malformed id is echoed back as text; a valid one is returned as canonicalId gives it.
    const auto id = WireFormat::canonicalId(*text);
    if (!id)
        m_errors.add(QStringLiteral("uuid_parsing"), location(key), QStringLiteral("Input should be a valid UUID"),
                     *text);
    return id;
}

std::optional<qint64> JsonBody::timestamp(const QString &key)
{
    const auto text = this->text(key, Echo::Value);
    if (!text)
        return std::nullopt;
    const auto instant = WireFormat::parseTimestamp(*text);
    if (!instant) {
        m_errors.add(QStringLiteral("datetime_parsing"), location(key),
                     QStringLiteral("Input should be a valid datetime in ISO 8601 form"), *text);
    }
    return instant;
}

std::optional<QJsonArray> JsonBody::array(const QString &key)
{
    if (!m_isObject)
        return std::nullopt;
    if (!isPresent(key)) {
        m_errors.add(QStringLiteral("missing"), location(key), QStringLiteral("Field required"));
        return std::nullopt;
    }
    const QJsonValue value = m_object.value(key);
    if (!value.isArray()) {
        // Unlike text fields, a wrong type here is always echoed, though ValidationErrors leaves
        // it out when its JSON exceeds 200 bytes.
        m_errors.add(QStringLiteral("list_type"), location(key), QStringLiteral("Input should be a valid list"), value);
        return std::nullopt;
    }
    return value.toArray();
}

std::optional<QJsonObject> JsonBody::optionalObject(const QString &key)
{
    // Absence or null is no error here; only a present value that is not an object is.
    if (!m_isObject || !isPresent(key))
        return std::nullopt;
    const QJsonValue value = m_object.value(key);
    if (!value.isObject()) {
        m_errors.add(QStringLiteral("dict_type"), location(key), QStringLiteral("Input should be a valid dictionary"),
                     value);
        return std::nullopt;
    }
    return value.toObject();
}

bool JsonBody::isPresent(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    // Null counts as absent, so {"code": null} gives "missing" when the field is required.
    return !value.isUndefined() && !value.isNull();
}
