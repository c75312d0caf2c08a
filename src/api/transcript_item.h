#pragma once

#include "api/json_record.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

// One transcript line: as a stored meeting holds it and as the instant-answer
// requests send it (exactly "speaker", "text", "timestamp").
struct TranscriptItem
{
    QUuid id = QUuid::createUuid(); // in memory only: fresh each time an item is made
    QString speaker;
    QString text;
    QDateTime timestamp;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("speaker", &TranscriptItem::speaker),
            jsonField("text", &TranscriptItem::text),
            jsonField("timestamp", &TranscriptItem::timestamp),
        };
    }
};
