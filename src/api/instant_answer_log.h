#pragma once

#include "api/json_record.h"

#include <QDateTime>
#include <QUuid>

// One entry of a meeting's instant-answer log: only its time.
struct InstantAnswerLog
{
    QUuid id = QUuid::createUuid(); // in memory only
    QDateTime timestamp;

    static constexpr auto jsonFields() { return std::tuple{jsonField("timestamp", &InstantAnswerLog::timestamp)}; }
};
