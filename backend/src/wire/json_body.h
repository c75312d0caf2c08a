#pragma once

#include "wire/validation_errors.h"

#include <QByteArray>
#include <QHttpServerRequest>
#include <QJsonArray>
#include <QJsonObject>

#include <optional>

// The JSON object body of a request, read field by field. What is missing or of the wrong
// type is recorded in the request's ValidationErrors, as is text with a lone UTF-16 surrogate
// (which no string can hold). A body sent as anything but application/json is refused with
// 415: a web page can post text or a form to this machine without asking, never JSON.
class JsonBody
{
public:
    // Whether a rejected value may be echoed back in the error reply.
    enum class Echo { Value, Hidden };
    // The longest text of a field.
    static constexpr qsizetype kMaximumTextLength = 10'000;

    // Throws HttpError 415 when the request's Content-Type is not application/json.
    JsonBody(const QHttpServerRequest &request, ValidationErrors &errors);

    // The body as a JSON value of any kind; none (and an error recorded) when it is not JSON or
    // holds a lone surrogate. Throws HttpError 415 as the constructor does.
    static std::optional<QJsonValue> anyValue(const QHttpServerRequest &request, ValidationErrors &errors);

    // Whether the body is a JSON object (when not, one error says so and every read gives none).
    bool isObject() const { return m_isObject; }

    // The text under key; none (and an error recorded) when it is missing, null, not text or
    // longer than kMaximumTextLength.
    std::optional<QString> text(const QString &key, Echo echo);
    // The text under key; none when it is missing or null, and an error recorded when it is not
    // text or too long.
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
