#pragma once

#include "api/json_reader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

// One transcript line (Part 2.107): as a stored meeting holds it and as the instant-answer
// requests send it (exactly "speaker", "text", "timestamp").
struct TranscriptItem
{
    QUuid id = QUuid::createUuid(); // in memory only: fresh each time an item is made
    QString speaker;                // "speaker", required
    QString text;                   // "text", required
    QDateTime timestamp;            // "timestamp", required

    static TranscriptItem fromJson(const JsonReader &json);
    QJsonObject toJson() const;
};
