#pragma once

#include "api/raw_value_enum.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QUuid>

#include <optional>
#include <type_traits>

// Writing records as JSON, the counterpart of json_reader.h. Absent optionals are left out
// (no null is written); UUIDs are written in upper case without braces; dates with the request
// date encoding; raw-value enums as their raw text; records through their
// `QJsonObject toJson() const`.
//
//     QJsonObject User::toJson() const
//     {
//         JsonObjectWriter object;
//         object.set("id", id);
//         object.setOptional("company_id", companyId);
//         return object.object();
//     }
namespace JsonWriting {

QString uuidText(const QUuid &uuid); // "6F9619FF-8B86-D011-B42D-00CF4FC964FF"

} // namespace JsonWriting

template<typename T, typename = void>
struct JsonEncoding
{
    static QJsonValue encode(const T &value) { return value.toJson(); }
};

// The values that QJsonValue holds as they are.
template<typename T>
inline constexpr bool isPlainJsonValue = std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, int>
    || std::is_same_v<T, qint64> || std::is_same_v<T, double> || std::is_same_v<T, QJsonValue>
    || std::is_same_v<T, QJsonObject> || std::is_same_v<T, QJsonArray>;

template<typename T>
struct JsonEncoding<T, std::enable_if_t<isPlainJsonValue<T>>>
{
    static QJsonValue encode(const T &value) { return QJsonValue(value); }
};

template<typename E>
struct JsonEncoding<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static QJsonValue encode(E value) { return rawValue(value); }
};

template<>
struct JsonEncoding<QUuid>
{
    static QJsonValue encode(const QUuid &value) { return JsonWriting::uuidText(value); }
};

template<>
struct JsonEncoding<QDateTime>
{
    static QJsonValue encode(const QDateTime &value);
};

template<typename T>
struct JsonEncoding<QList<T>>
{
    static QJsonValue encode(const QList<T> &list)
    {
        QJsonArray array;
        for (const T &element : list)
            array.append(JsonEncoding<T>::encode(element));
        return array;
    }
};

template<typename T>
QJsonValue toJsonValue(const T &value)
{
    return JsonEncoding<T>::encode(value);
}

// Builds one JSON object key by key.
class JsonObjectWriter
{
public:
    template<typename T>
    void set(const QString &key, const T &value)
    {
        m_object.insert(key, JsonEncoding<T>::encode(value));
    }

    // Leaves the key out when the value is absent.
    template<typename T>
    void setOptional(const QString &key, const std::optional<T> &value)
    {
        if (value)
            set(key, *value);
    }

    const QJsonObject &object() const { return m_object; }

private:
    QJsonObject m_object;
};
