/*
 * Validates transcript line JSON and records each problem in the shared ValidationErrors as a
 * code, a location path and a message. A value comes back only when the whole input is valid.
 * lines walks the array and calls line for each item, adding the item's index to the location.
 * line checks that the item is an object, then checks its three text fields through textField.
 * Every field of every item is checked before giving up, so one request reports all of its
 * problems at once.
 */
#include "language/transcript_reader.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace {

// location is taken by value, so the caller's path is left alone; for example ["body",
// "transcript"] and step 2 give ["body", "transcript", 2].
QJsonArray at(QJsonArray location, const QJsonValue &step)
{
    location.append(step);
    return location;
}

// An absent key and a JSON null both count as missing, and a number or object counts as the wrong
// type; either way exactly one error is recorded and nullopt comes back.
std::optional<QString> textField(const QJsonObject &object, const QString &key, const QJsonArray &location,
                                 ValidationErrors &errors)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull()) {
        errors.add(QStringLiteral("missing"), at(location, key), QStringLiteral("Field required"));
        return std::nullopt;
    }
    if (!value.isString()) {
        errors.add(QStringLiteral("string_type"), at(location, key), QStringLiteral("Input should be a valid string"));
        return std::nullopt;
    }
    return value.toString();
}

} // namespace

std::optional<TranscriptReader::Line> TranscriptReader::line(const QJsonValue &value, const QJsonArray &location,
                                                             ValidationErrors &errors)
{
    if (value.isUndefined() || value.isNull()) {
        errors.add(QStringLiteral("missing"), location, QStringLiteral("Field required"));
        return std::nullopt;
    }
    if (!value.isObject()) {
        errors.add(QStringLiteral("model_attributes_type"), location,
                   QStringLiteral("Input should be a valid dictionary or object to extract fields from"));
        return std::nullopt;
    }
    const QJsonObject object = value.toObject();
    // All three fields are read before any return, so a line lacking both speaker and text records
    // both errors.
    const auto speaker = textField(object, QStringLiteral("speaker"), location, errors);
    const auto text = textField(object, QStringLiteral("text"), location, errors);
    const auto timestamp = textField(object, QStringLiteral("timestamp"), location, errors);
    // The timestamp must parse as an ISO date-time, optionally with milliseconds. Only the
    // timestamp is passed back as the rejected input; speaker and text never are.
    if (timestamp && !QDateTime::fromString(*timestamp, Qt::ISODateWithMs).isValid()) {
        errors.add(QStringLiteral("datetime_from_date_parsing"), at(location, QStringLiteral("timestamp")),
                   QStringLiteral("Input should be a valid datetime"), *timestamp);
        return std::nullopt;
    }
    // Any missing field means no Line. The timestamp is checked but not kept in Line.
    if (!speaker || !text || !timestamp)
        return std::nullopt;
    return Line{*speaker, *text};
}

std::optional<QList<TranscriptReader::Line>>
TranscriptReader::lines(const QJsonValue &value, const QJsonArray &location, ValidationErrors &errors)
{
    if (value.isUndefined() || value.isNull()) {
        errors.add(QStringLiteral("missing"), location, QStringLiteral("Field required"));
        return std::nullopt;
    }
    if (!value.isArray()) {
        errors.add(QStringLiteral("list_type"), location, QStringLiteral("Input should be a valid list"));
        return std::nullopt;
    }
    const QJsonArray array = value.toArray();
    QList<Line> result;
    bool complete = true;
    // Items after a failing one are still checked, so every item's errors are gathered.
    for (qsizetype index = 0; index < array.size(); ++index) {
        if (const auto item = line(array.at(index), at(location, index), errors))
            result.append(*item);
        else
            complete = false;
    }
    // One bad item discards the whole list; a partial list is never returned.
    if (!complete)
        return std::nullopt;
    return result;
}
