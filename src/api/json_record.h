#pragma once

#include "api/json_reader.h"
#include "api/json_writer.h"

#include <optional>
#include <tuple>
#include <type_traits>

// A record's JSON described once, as a table of its keys and members, read and written in
// the table's order:
//
//     struct SimpleUser
//     {
//         QUuid id;
//         QString email;
//         std::optional<QString> firstName;
//
//         static constexpr auto jsonFields()
//         {
//             return std::tuple{
//                 jsonField("id", &SimpleUser::id),
//                 jsonField("email", &SimpleUser::email),
//                 jsonField("first_name", &SimpleUser::firstName),
//             };
//         }
//     };
//
// A std::optional member is optional: a missing or null key gives none and none is left out
// when writing. Any other member is required: a missing or null key fails the decoding, and it
// is always written. Members not in the table (an identity made in memory) are left as the
// record's default constructor makes them. Values are read and written by their type
// (JsonDecoding, JsonEncoding); a field may name a coding of its own instead:
//
//     jsonField("expiresAt", &AuthTokens::expiresAt, ReferenceDateCoding{})
//
// where the coding has `static Value decode(const JsonReader &)` and
// `static void write(JsonWriter &, const Value &)` for the member's value type.

// The coding of a value by its type.
template<typename T>
struct TypeJsonCoding
{
    static T decode(const JsonReader &json) { return json.decode<T>(); }
    static void write(JsonWriter &out, const T &value) { JsonEncoding<T>::write(out, value); }
};

template<typename T>
struct OptionalValue
{
    static constexpr bool isOptional = false;
    using Type = T;
};

template<typename T>
struct OptionalValue<std::optional<T>>
{
    static constexpr bool isOptional = true;
    using Type = T;
};

template<typename Record, typename Member, typename Coding>
struct JsonField
{
    static constexpr bool isOptional = OptionalValue<Member>::isOptional;

    const char *key;
    Member Record::*member;

    void read(const JsonObjectReader &object, Record &record) const
    {
        const QString name = QString::fromLatin1(key);
        if constexpr (isOptional) {
            if (const std::optional<JsonReader> value = object.optional(name))
                record.*member = Coding::decode(*value);
        } else {
            record.*member = Coding::decode(object.required(name));
        }
    }

    void write(JsonWriter &out, const Record &record) const
    {
        const Member &value = record.*member;
        if constexpr (isOptional) {
            if (!value)
                return;
            out.key(QString::fromLatin1(key));
            Coding::write(out, *value);
        } else {
            out.key(QString::fromLatin1(key));
            Coding::write(out, value);
        }
    }
};

template<typename Record, typename Member>
constexpr auto jsonField(const char *key, Member Record::*member)
{
    return JsonField<Record, Member, TypeJsonCoding<typename OptionalValue<Member>::Type>>{key, member};
}

template<typename Record, typename Member, typename Coding>
constexpr auto jsonField(const char *key, Member Record::*member, Coding)
{
    return JsonField<Record, Member, Coding>{key, member};
}

// A type whose JSON is its field table.
template<typename T>
concept JsonRecord = requires { T::jsonFields(); };

template<JsonRecord T>
struct JsonDecoding<T>
{
    static T decode(const JsonReader &json)
    {
        const JsonObjectReader object = json.object();
        T record;
        std::apply([&](const auto &...field) { (field.read(object, record), ...); }, T::jsonFields());
        return record;
    }
};

template<JsonRecord T>
struct JsonEncoding<T>
{
    static void write(JsonWriter &out, const T &record)
    {
        out.beginObject();
        std::apply([&](const auto &...field) { (field.write(out, record), ...); }, T::jsonFields());
        out.endObject();
    }
};
