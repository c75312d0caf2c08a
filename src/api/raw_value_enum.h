#pragma once

#include <QList>
#include <QString>

#include <optional>

// Text-valued enumerations (the spec's enums with raw values: UserRole, MeetingPlatform, ...).
// Each enumeration E provides, next to its declaration:
//     QString rawValue(E value);                  // its raw text
//     template<> QList<E> allCases<E>();          // its cases in the spec's table order
// and then gets fromRawValue<E>(text) (exact, case-sensitive; no match gives none) and its JSON
// reading and writing as raw text (json_reader.h, json_writer.h) for free.
template<typename E>
QList<E> allCases();

template<typename E>
std::optional<E> fromRawValue(const QString &text)
{
    for (E value : allCases<E>()) {
        if (rawValue(value) == text)
            return value;
    }
    return std::nullopt;
}
