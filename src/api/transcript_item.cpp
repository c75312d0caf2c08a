/*
 * Reads and writes the three JSON keys of a transcript line, all of them required. The id member
 * is neither read nor written, so each decoded item keeps the fresh identifier its default gives.
 */
#include "api/transcript_item.h"

#include "api/json_writer.h"

TranscriptItem TranscriptItem::fromJson(const JsonReader &json)
{
    const JsonObjectReader object = json.object();
    TranscriptItem item;
    item.speaker = object.get<QString>(QStringLiteral("speaker"));
    item.text = object.get<QString>(QStringLiteral("text"));
    item.timestamp = object.get<QDateTime>(QStringLiteral("timestamp"));
    return item;
}

QJsonObject TranscriptItem::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("speaker"), speaker);
    object.set(QStringLiteral("text"), text);
    object.set(QStringLiteral("timestamp"), timestamp);
    return object.object();
}
