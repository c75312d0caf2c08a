#pragma once

#include "api/decoding_error.h"
#include "api/raw_value_enum.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QUuid>

#include <optional>
#include <type_traits>

class JsonObjectReader;

// The one strict JSON reading helper that every wire record decoder uses: a JSON value
// together with its key path. Every read checks the JSON type and throws DecodingError naming
// the path and the kind of problem, never the value.
//
//     QList<User> users = JsonReader::parse(body).decode<QList<User>>();
//
// Records describe their keys once in a field table (json_record.h), which reads them with
// JsonObjectReader: a required key that is missing or null fails, an optional one gives none,
// unknown keys are ignored. A type with rules of its own provides `static T fromJson(const
// JsonReader &)` and reads with the same helpers:
//
//     const JsonObjectReader object = json.object();          // type mismatch unless an object
//     const QUuid id = object.get<QUuid>("id");               // required
//     const std::optional<QString> note = object.getOptional<QString>("note");
//
// Supported value types: QString, bool, int, qint64, double, QUuid (either case), QDateTime (the
// response date decoding), raw-value enums (raw_value_enum.h), QList<T>, QMap<QString, T> (an
// object of values under free keys), records with a field table, and types with fromJson.
class JsonReader
{
public:
    // Parses a whole body as any JSON value, a top-level scalar ("0", "\"x\"", "null") included.
    // Throws dataCorrupted at the top level when the bytes are not one valid JSON value.
    static JsonReader parse(const QByteArray &body);

    explicit JsonReader(QJsonValue value, QString codingPath = {});

    const QJsonValue &value() const { return m_value; }
    const QString &codingPath() const { return m_codingPath; }
    bool isNull() const { return m_value.isNull() || m_value.isUndefined(); }

    QString string() const;
    bool boolean() const;
    qint64 integer() const; // a JSON number with no fractional part
    double number() const;
    QUuid uuid() const;
    QDateTime date() const;
    JsonObjectReader object() const;
    QList<JsonReader> elements() const; // the elements of a JSON array, each with its index in the path

    template<typename E>
    E enumeration() const
    {
        const QString text = expectString(QStringLiteral("a string"));
        if (std::optional<E> value = fromRawValue<E>(text))
            return *value;
        throw DecodingError::dataCorrupted(m_codingPath, QStringLiteral("not one of the accepted values"),
                                           QStringLiteral("Cannot initialize from invalid raw value"));
    }

    template<typename T>
    T decode() const;

    // Throws the type mismatch of this path, for decoders with their own alternatives.
    [[noreturn]] void failTypeMismatch(const QString &expected, const QString &debugDescription = {}) const;

private:
    QString expectString(const QString &expected) const;

    QJsonValue m_value;
    QString m_codingPath;
};

// A JSON object being read; keys that a record does not ask for are ignored.
class JsonObjectReader
{
public:
    JsonObjectReader(QJsonObject object, QString codingPath);

    const QJsonObject &object() const { return m_object; }
    const QString &codingPath() const { return m_codingPath; }
    bool contains(const QString &key) const { return m_object.contains(key); }

    // The value of a required key: keyNotFound when missing, valueNotFound when null.
    JsonReader required(const QString &key) const;
    // The value of an optional key: none when missing or null.
    std::optional<JsonReader> optional(const QString &key) const;

    template<typename T>
    T get(const QString &key) const
    {
        return required(key).decode<T>();
    }

    template<typename T>
    std::optional<T> getOptional(const QString &key) const
    {
        if (std::optional<JsonReader> value = optional(key))
            return value->decode<T>();
        return std::nullopt;
    }

    // "meeting_owner" below "[0]" gives "[0].meeting_owner".
    QString pathOf(const QString &key) const;

private:
    QJsonObject m_object;
    QString m_codingPath;
};

// How each value type is read; specialise for types without fromJson.
template<typename T, typename = void>
struct JsonDecoding
{
    static T decode(const JsonReader &json) { return T::fromJson(json); }
};

template<typename E>
struct JsonDecoding<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static E decode(const JsonReader &json) { return json.enumeration<E>(); }
};

template<>
struct JsonDecoding<QString>
{
    static QString decode(const JsonReader &json) { return json.string(); }
};

template<>
struct JsonDecoding<bool>
{
    static bool decode(const JsonReader &json) { return json.boolean(); }
};

template<>
struct JsonDecoding<qint64>
{
    static qint64 decode(const JsonReader &json) { return json.integer(); }
};

template<>
struct JsonDecoding<int>
{
    static int decode(const JsonReader &json);
};

template<>
struct JsonDecoding<double>
{
    static double decode(const JsonReader &json) { return json.number(); }
};

template<>
struct JsonDecoding<QUuid>
{
    static QUuid decode(const JsonReader &json) { return json.uuid(); }
};

template<>
struct JsonDecoding<QDateTime>
{
    static QDateTime decode(const JsonReader &json) { return json.date(); }
};

template<typename T>
struct JsonDecoding<QList<T>>
{
    static QList<T> decode(const JsonReader &json)
    {
        QList<T> list;
        const QList<JsonReader> elements = json.elements();
        list.reserve(elements.size());
        for (const JsonReader &element : elements)
            list.append(JsonDecoding<T>::decode(element));
        return list;
    }
};

template<typename T>
struct JsonDecoding<QMap<QString, T>>
{
    static QMap<QString, T> decode(const JsonReader &json)
    {
        const JsonObjectReader object = json.object();
        QMap<QString, T> map;
        for (const QString &key : object.object().keys())
            map.insert(key, object.get<T>(key));
        return map;
    }
};

template<typename T>
T JsonReader::decode() const
{
    return JsonDecoding<T>::decode(*this);
}
