/*
 * Parses a request body once and reads typed fields from its top-level object, adding one error to
 * the shared ValidationErrors for each field that fails. A handler can therefore read every field
 * and report all problems together. Field errors are located at "body" and then the key.
 */
#include "json_body.h"

#include "wire_format.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace {

QJsonArray location(const QString &key)
{
    return {QStringLiteral("body"), key};
}

} // namespace

JsonBody::JsonBody(const QByteArray &body, ValidationErrors &errors)
    : m_errors(errors)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    // Invalid JSON gives one "json_invalid" error located at the offset where parsing stopped;
    // m_isObject stays false, so later reads give none and record nothing more.
    if (parseError.error != QJsonParseError::NoError) {
        m_errors.add(QStringLiteral("json_invalid"), {QStringLiteral("body"), parseError.offset},
                     QStringLiteral("JSON decode error"));
        return;
    }
    // Valid JSON that is an array, text or number fails the same way, located at the body as a
    // whole.
    if (!document.isObject()) {
        m_errors.add(QStringLiteral("model_attributes_type"), {QStringLiteral("body")},
                     QStringLiteral("Input should be a valid dictionary or object to extract fields from"));
        return;
    }
    m_object = document.object();
    m_isObject = true;
}

std::optional<QString> JsonBody::text(const QString &key, Echo echo)
{
    if (!m_isObject)
        return std::nullopt;
    // A key set to null counts as missing here, so {"name": null} records "Field required".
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
    // A value of another type is echoed in the error only for Echo::Value; Echo::Hidden keeps it
    // out of the reply.
    if (!value.isString()) {
        m_errors.add(QStringLiteral("string_type"), location(key), QStringLiteral("Input should be a valid string"),
                     echo == Echo::Value ? std::optional<QJsonValue>(value) : std::nullopt);
        return std::nullopt;
    }
    return value.toString();
}

void JsonBody::reject(const QString &key, const QString &message, Echo echo)
{
    m_errors.add(QStringLiteral("value_error"), location(key), message,
                 echo == Echo::Value ? std::optional<QJsonValue>(m_object.value(key)) : std::nullopt);
}

std::optional<QString> JsonBody::id(const QString &key)
{
    const auto text = this->text(key, Echo::Value);
    if (!text)
        return std::nullopt;
    const auto id = WireFormat::canonicalId(*text);
    // The text itself is echoed here; a missing or mistyped field has already recorded its own
    // error and returned above.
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
    // Unlike the text reads, list and dictionary type errors always echo the offending value.
    if (!value.isArray()) {
        m_errors.add(QStringLiteral("list_type"), location(key), QStringLiteral("Input should be a valid list"), value);
        return std::nullopt;
    }
    return value.toArray();
}

std::optional<QJsonObject> JsonBody::optionalObject(const QString &key)
{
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
    // An absent key (undefined) and null both count as absent, while false, 0 and "" are present.
    return !value.isUndefined() && !value.isNull();
}
