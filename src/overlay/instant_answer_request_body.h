#pragma once

#include "api/json_record.h"
#include "api/transcript_item.h"

#include <QList>
#include <QUuid>

// The body of the answer request: the line to answer and every line before it.
struct InstantAnswerRequestBody
{
    QUuid requestId; // written in upper case
    TranscriptItem currentMessage;
    QList<TranscriptItem> transcriptionMessageHistory;

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("request_id", &InstantAnswerRequestBody::requestId),
            jsonField("current_message", &InstantAnswerRequestBody::currentMessage),
            jsonField("transcription_message_history", &InstantAnswerRequestBody::transcriptionMessageHistory),
        };
    }
};
