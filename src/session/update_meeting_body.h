#pragma once

#include "api/instant_answer_log.h"
#include "api/json_record.h"
#include "api/transcript_item.h"
#include "session/meeting_dynamic_data.h"

#include <QDateTime>
#include <QList>

#include <optional>

// One transcript line and one instant-answer entry as a live-meeting update sends them: the
// shared records already write exactly "speaker", "text", "timestamp" and "timestamp".
using TranscriptItemAPI = TranscriptItem;
using InstantAnswerLogAPI = InstantAnswerLog;

// The body of PUT "/meeting/live/<id>": the whole transcript so far, in order, and the
// instant-answer logs; both lists always written. The last update of a meeting ended by hand also
// says when it was ended ("end_timestamp_utc", left out otherwise).
struct UpdateMeetingBody
{
    QList<TranscriptItemAPI> transcript;
    QList<InstantAnswerLogAPI> instantAnswerLogs;
    std::optional<QDateTime> endTimestampUtc;

    // Only speaker, text and time of each segment go out, partial segments included.
    static UpdateMeetingBody from(const QList<TranscriptSegment> &transcript, const QList<InstantAnswerLog> &logs,
                                  std::optional<QDateTime> endedAt = std::nullopt)
    {
        UpdateMeetingBody body;
        body.endTimestampUtc = std::move(endedAt);
        body.transcript.reserve(transcript.size());
        for (const TranscriptSegment &segment : transcript)
            body.transcript.append(TranscriptItemAPI{QUuid(), segment.speaker, segment.text, segment.timestamp});
        body.instantAnswerLogs = logs;
        return body;
    }

    static constexpr auto jsonFields()
    {
        return std::tuple{
            jsonField("transcript", &UpdateMeetingBody::transcript),
            jsonField("instant_answer_logs", &UpdateMeetingBody::instantAnswerLogs),
            jsonField("end_timestamp_utc", &UpdateMeetingBody::endTimestampUtc),
        };
    }
};
