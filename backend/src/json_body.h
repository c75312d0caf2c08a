#pragma once

#include "validation_errors.h"

#include <QByteArray>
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

    // The text under key; none (and an error recorded) when it is missing, null or not text.
    std::optional<QString> text(const QString &key, Echo echo);

    // The value under key as it is (undefined when missing); none when the body is no object,
    // which is already recorded.
    std::optional<QJsonValue> value(const QString &key) const
    {
        return m_isObject ? std::optional<QJsonValue>(m_object.value(key)) : std::nullopt;
    }

    // Records that the value under key is present but unacceptable.
    void reject(const QString &key, const QString &message, Echo echo);

private:
    QJsonObject m_object;
    bool m_isObject = false;
    ValidationErrors &m_errors;
};
