#pragma once

#include "api/instant_answer_log.h"
#include "session/create_meeting_response.h"
#include "session/live_meeting_metadata.h"
#include "session/live_meeting_status_response.h"
#include "transcription/transcript_segment.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The backend's live meetings as the session manager uses them: create one, send it the whole
// transcript so far (with the time it ended, when it has), ask for it to be processed into notes.
// Every failure is an APIError.
class MeetingTrackingAPI
{
public:
    virtual ~MeetingTrackingAPI() = default;

    virtual QCoro::Task<CreateMeetingResponse> createMeeting(LiveMeetingMetadata metadata) = 0;
    virtual QCoro::Task<UpdateMeetingResponse> updateMeeting(QString meetingId, QList<TranscriptSegment> transcript,
                                                             QList<InstantAnswerLog> instantAnswerLogs,
                                                             std::optional<QDateTime> endedAt) = 0;
    virtual QCoro::Task<ProcessMeetingResponse> processMeeting(QString meetingId) = 0;
};
