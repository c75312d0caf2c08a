#pragma once

#include "validation_errors.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// The JSON object body of a request, read field by field. What is missing or of the wrong
// type is recorded in the request's ValidationErrors.
class JsonBody
{
public:
    // Whether a rejected value may be echoed back in the error reply.
    enum class Echo { Value, Hidden };

    JsonBody(const QByteArray &body, ValidationErrors &errors);

    // Whether the body is a JSON object (when not, one error says so and every read gives none).
    bool isObject() const { return m_isObject; }

    // The text under key; none (and an error recorded) when it is missing, null or not text.
    std::optional<QString> text(const QString &key, Echo echo);
    // The text under key; none when it is missing or null, and an error recorded when it is not text.
    std::optional<QString> optionalText(const QString &key, Echo echo);
    // The canonical form of the UUID text under key (see WireFormat::canonicalId); none and an
    // error recorded when it is missing, null, not text or no UUID.
    std::optional<QString> id(const QString &key);
    // The instant of the date-time text under key (see WireFormat::parseTimestamp); none and an
    // error recorded when it is missing, null, not text or no date-time.
    std::optional<qint64> timestamp(const QString &key);
    // The array under key; none and an error recorded when it is missing, null or not an array.
    std::optional<QJsonArray> array(const QString &key);
    // The object under key; none when it is missing or null, an error recorded when it is not an object.
    std::optional<QJsonObject> optionalObject(const QString &key);

    // The value under key as it is (undefined when missing); none when the body is no object,
    // which is already recorded.
    std::optional<QJsonValue> value(const QString &key) const
    {
        return m_isObject ? std::optional<QJsonValue>(m_object.value(key)) : std::nullopt;
    }

    // Records that the value under key is present but unacceptable.
    void reject(const QString &key, const QString &message, Echo echo);

private:
    // A key with a value other than null.
    bool isPresent(const QString &key) const;

    QJsonObject m_object;
    bool m_isObject = false;
    ValidationErrors &m_errors;
};
