#pragma once

#include "api/instant_answer_log.h"
#include "transcription/transcript_segment.h"

#include <QList>

// What changes while a live meeting runs. The transcript is replaced whole at each update;
// nothing adds instant-answer logs, so every update sends an empty list.
struct MeetingDynamicData
{
    QList<TranscriptSegment> transcript;
    QList<InstantAnswerLog> instantAnswerLogs;
};
