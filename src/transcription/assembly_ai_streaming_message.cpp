/*
 * Turns a received text frame into a typed message. decodeFrame checks that the frame is a JSON
 * object, then parse switches on its "type" and fills each field. Small readers supply each field,
 * and they return a default or none for a missing or wrongly typed member instead of failing.
 */
#include "transcription/assembly_ai_streaming_message.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <utility>

namespace AssemblyAIStreamingMessage {
namespace {

QString stringOr(const QJsonObject &object, QLatin1String key, const QString &fallback = {})
{
    const QJsonValue value = object.value(key);
    // A value of another type, such as the number 5, gives the fallback, not "5".
    return value.isString() ? value.toString() : fallback;
}

bool boolean(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    // Only a JSON true counts; the string "true" or the number 1 both read as false.
    return value.isBool() && value.toBool();
}

std::optional<double> number(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    // isDouble holds for every JSON number, whether it is integral or not.
    if (!value.isDouble())
        return std::nullopt;
    return value.toDouble();
}

// A JSON number with no fractional part that fits 64 bits.
std::optional<qint64> wholeNumber(const QJsonObject &object, QLatin1String key)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    const double given = value.toDouble();
    constexpr double kLimit = 9'223'372'036'854'775'808.0; // 2^63
    // Values such as 12.5 or 1e19 are refused, and so is exactly -2^63, because the bound uses >=.
    if (std::trunc(given) != given || std::abs(given) >= kLimit)
        return std::nullopt;
    return value.toInteger(); // exact when the text was an integer
}

// Where the turn's words begin and end in the stream ("words": objects with "start" and "end" in
// milliseconds); none when there are no words or the first or last has no such time.
std::pair<std::optional<qint64>, std::optional<qint64>> wordSpan(const QJsonObject &object)
{
    const QJsonValue words = object.value(QLatin1String("words"));
    // Rejecting an empty array first means first() and last() below always have an element.
    if (!words.isArray() || words.toArray().isEmpty())
        return {};
    const QJsonArray list = words.toArray();
    const QJsonValue first = list.first();
    const QJsonValue last = list.last();
    // For words [{start:100,end:300},{start:320,end:500}], the span is {100, 500}; a missing time
    // on either end leaves only that side empty.
    return {first.isObject() ? wholeNumber(first.toObject(), QLatin1String("start")) : std::nullopt,
            last.isObject() ? wholeNumber(last.toObject(), QLatin1String("end")) : std::nullopt};
}

QList<Word> wordsOf(const QJsonObject &object)
{
    QList<Word> words;
    // A missing or non-array "words" gives an empty list, and an entry that is not an object
    // becomes a word with empty text and no times.
    for (const QJsonValue &value : object.value(QLatin1String("words")).toArray()) {
        const QJsonObject word = value.toObject();
        words.append(Word{stringOr(word, QLatin1String("text")), wholeNumber(word, QLatin1String("start")),
                          wholeNumber(word, QLatin1String("end"))});
    }
    return words;
}

} // namespace

Message parse(const QJsonObject &object)
{
    const QJsonValue type = object.value(QLatin1String("type"));
    if (type.isString()) {
        const QString name = type.toString();
        // Names are compared case-sensitively, so "begin" is Unknown.
        if (name == QLatin1String("Begin"))
            return Begin{stringOr(object, QLatin1String("session_id")), wholeNumber(object, QLatin1String("expires_at"))};
        if (name == QLatin1String("Turn")) {
            const auto [wordsStartMs, wordsEndMs] = wordSpan(object);
            return Turn{stringOr(object, QLatin1String("transcript")), wholeNumber(object, QLatin1String("turn_order")),
                        number(object, QLatin1String("confidence")), boolean(object, QLatin1String("turn_is_formatted")),
                        boolean(object, QLatin1String("end_of_turn")), wordsStartMs, wordsEndMs, wordsOf(object)};
        }
        if (name == QLatin1String("Termination"))
            return Termination{number(object, QLatin1String("audio_duration_seconds"))};
    }
    return Unknown{object};
}

std::optional<QJsonObject> decodeFrame(const QString &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // Valid JSON that is an array or a scalar is refused as well.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace AssemblyAIStreamingMessage
