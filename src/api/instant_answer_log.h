#pragma once

#include "api/json_reader.h"

#include <QDateTime>
#include <QJsonObject>
#include <QUuid>

// One entry of a meeting's instant-answer log (Part 2.107): only its time.
struct InstantAnswerLog
{
    QUuid id = QUuid::createUuid(); // in memory only
    QDateTime timestamp;            // "timestamp", required

    static InstantAnswerLog fromJson(const JsonReader &json)
    {
        InstantAnswerLog log;
        log.timestamp = json.object().get<QDateTime>(QStringLiteral("timestamp"));
        return log;
    }
    QJsonObject toJson() const;
};
