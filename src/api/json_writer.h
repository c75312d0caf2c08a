#pragma once

#include "api/json_reader.h"
#include "api/raw_value_enum.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QUuid>

#include <type_traits>
#include <vector>

// Writing values as JSON text, the counterpart of json_reader.h. Keys are written in the order
// they are given, so a record's JSON lists its keys as its field table does (json_record.h),
// and request bodies keep the order the backend documents. UUIDs are written in upper case
// without braces; dates with the request date encoding; raw-value enums as their raw text;
// records through their field table, or through their own `QJsonValue toJson() const`.
//
//     const QByteArray body = toJsonText(request);   // {"code":"c","code_verifier":"v",...}
//     const QJsonValue value = toJsonValue(user);    // for comparing, building fixtures
namespace JsonWriting {

QString uuidText(const QUuid &uuid); // "6F9619FF-8B86-D011-B42D-00CF4FC964FF"

} // namespace JsonWriting

// Compact JSON text, written in order.
class JsonWriter
{
public:
    void beginObject();
    void key(const QString &key);
    void endObject();
    void beginArray();
    void endArray();
    // Any JSON value as QJsonDocument writes it (an object inside it with its keys sorted).
    void value(const QJsonValue &value);

    const QByteArray &text() const { return m_text; }

private:
    void beforeValue();
    void open(char bracket);
    void close(char bracket);

    QByteArray m_text;
    // Per open object or array: whether it has a member yet.
    std::vector<bool> m_hasMember;
    bool m_afterKey = false;
};

template<typename T, typename = void>
struct JsonEncoding
{
    static void write(JsonWriter &out, const T &value) { out.value(QJsonValue(value.toJson())); }
};

// The values that QJsonValue holds as they are.
template<typename T>
inline constexpr bool isPlainJsonValue = std::is_same_v<T, QString> || std::is_same_v<T, bool> || std::is_same_v<T, int>
    || std::is_same_v<T, qint64> || std::is_same_v<T, double> || std::is_same_v<T, QJsonValue>
    || std::is_same_v<T, QJsonObject> || std::is_same_v<T, QJsonArray>;

template<typename T>
struct JsonEncoding<T, std::enable_if_t<isPlainJsonValue<T>>>
{
    static void write(JsonWriter &out, const T &value) { out.value(QJsonValue(value)); }
};

template<typename E>
struct JsonEncoding<E, std::enable_if_t<std::is_enum_v<E>>>
{
    static void write(JsonWriter &out, E value) { out.value(rawValue(value)); }
};

template<>
struct JsonEncoding<QUuid>
{
    static void write(JsonWriter &out, const QUuid &value) { out.value(JsonWriting::uuidText(value)); }
};

template<>
struct JsonEncoding<QDateTime>
{
    static void write(JsonWriter &out, const QDateTime &value);
};

template<typename T>
struct JsonEncoding<QList<T>>
{
    static void write(JsonWriter &out, const QList<T> &list)
    {
        out.beginArray();
        for (const T &element : list)
            JsonEncoding<T>::write(out, element);
        out.endArray();
    }
};

// An object of values under free keys, in the map's (sorted) order.
template<typename T>
struct JsonEncoding<QMap<QString, T>>
{
    static void write(JsonWriter &out, const QMap<QString, T> &map)
    {
        out.beginObject();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            out.key(it.key());
            JsonEncoding<T>::write(out, it.value());
        }
        out.endObject();
    }
};

// The compact JSON text of a value, keys in order.
template<typename T>
QByteArray toJsonText(const T &value)
{
    JsonWriter out;
    JsonEncoding<T>::write(out, value);
    return out.text();
}

// The value as a QJsonValue (its objects no longer in order), for comparing and building.
template<typename T>
QJsonValue toJsonValue(const T &value)
{
    return JsonReader::parse(toJsonText(value)).value();
}
