#include "json_body.h"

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
    if (parseError.error != QJsonParseError::NoError) {
        m_errors.add(QStringLiteral("json_invalid"), {QStringLiteral("body"), parseError.offset},
                     QStringLiteral("JSON decode error"));
        return;
    }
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
    const QJsonValue value = m_object.value(key);
    if (value.isUndefined() || value.isNull()) {
        m_errors.add(QStringLiteral("missing"), location(key), QStringLiteral("Field required"));
        return std::nullopt;
    }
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
