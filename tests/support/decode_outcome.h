#pragma once

#include "api/json_reader.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What decoding a JSON body as T gave: the value, or the description of the decoding error.
//
//     const DecodeOutcome<User> outcome = decodeOutcome<User>(json);
//     QCOMPARE(outcome.error, expectedError); // empty when the body should decode
//     if (outcome.value) ...
template<typename T>
struct DecodeOutcome
{
    std::optional<T> value;
    QString error;
};

template<typename T>
DecodeOutcome<T> decodeOutcome(const QByteArray &json)
{
    try {
        return {JsonReader::parse(json).decode<T>(), QString()};
    } catch (const DecodingError &error) {
        return {std::nullopt, error.description()};
    }
}
