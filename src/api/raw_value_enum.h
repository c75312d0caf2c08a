#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>

// Text-valued enumerations (enums with raw values: UserRole, MeetingPlatform, ...). Each one
// lists its cases with their raw texts once, next to its declaration, in a function that
// argument-dependent lookup finds:
//
//     enum class UserRole { platformAdmin, companyAdmin, companyUser };
//     constexpr auto rawValues(UserRole)
//     {
//         return rawValueTable<UserRole>({
//             {UserRole::platformAdmin, "platform_admin"},
//             {UserRole::companyAdmin, "company_admin"},
//             {UserRole::companyUser, "company_user"},
//         });
//     }
//
// and then gets rawValue(value), fromRawValue<E>(text) (exact, case-sensitive; no match gives
// none), allCases<E>() in the table's order, and its JSON reading and writing as raw text
// (json_reader.h, json_writer.h) for free. A table that repeats a case or a text does not compile.
template<typename E>
struct RawValue
{
    E value;
    const char *text;
};

template<typename E, std::size_t N>
constexpr std::array<RawValue<E>, N> rawValueTable(const RawValue<E> (&entries)[N])
{
    return std::to_array(entries);
}

template<typename E>
concept RawValueEnum = std::is_enum_v<E> && requires(E value) { rawValues(value); };

template<typename E, std::size_t N>
constexpr bool hasDistinctEntries(const std::array<RawValue<E>, N> &table)
{
    for (std::size_t i = 0; i < N; ++i) {
        for (std::size_t j = i + 1; j < N; ++j) {
            if (table[i].value == table[j].value || std::string_view(table[i].text) == std::string_view(table[j].text))
                return false;
        }
    }
    return true;
}

template<RawValueEnum E>
constexpr auto rawValueEntries()
{
    constexpr auto table = rawValues(E{});
    static_assert(hasDistinctEntries(table), "a raw-value table repeats a case or a text");
    return table;
}

template<RawValueEnum E>
QString rawValue(E value)
{
    for (const RawValue<E> &entry : rawValueEntries<E>()) {
        if (entry.value == value)
            return QString::fromLatin1(entry.text);
    }
    return QString();
}

template<RawValueEnum E>
QList<E> allCases()
{
    QList<E> cases;
    for (const RawValue<E> &entry : rawValueEntries<E>())
        cases.append(entry.value);
    return cases;
}

template<RawValueEnum E>
std::optional<E> fromRawValue(const QString &text)
{
    for (const RawValue<E> &entry : rawValueEntries<E>()) {
        if (text == QLatin1String(entry.text))
            return entry.value;
    }
    return std::nullopt;
}
