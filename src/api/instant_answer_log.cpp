/*
 * Writes a log entry as its timestamp alone; the id stays local.
 */
#include "api/instant_answer_log.h"

#include "api/json_writer.h"

QJsonObject InstantAnswerLog::toJson() const
{
    JsonObjectWriter object;
    object.set(QStringLiteral("timestamp"), timestamp);
    return object.object();
}
