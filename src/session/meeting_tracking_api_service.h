#pragma once

#include "api/base_api_service.h"
#include "session/meeting_tracking_api.h"

// The backend client of live meetings. Keeps no state; calls may overlap.
//
//   createMeeting   POST "/meeting/live"                  CreateMeetingBody  -> {"id"}
//   updateMeeting   PUT  "/meeting/live/<id>"             UpdateMeetingBody  -> {"status"}
//   processMeeting  POST "/meeting/process/<id>"          {}                 -> {"status"}
//
// Mend: the identifier (from the backend or the settings file) is percent-encoded as one path
// segment, so no value can change the path; one that cannot be ("." or "..") fails as invalidURL
// with the whole path, and nothing is sent.
class MeetingTrackingAPIService final : public BaseAPIService, public MeetingTrackingAPI
{
public:
    using BaseAPIService::BaseAPIService;

    QCoro::Task<CreateMeetingResponse> createMeeting(LiveMeetingMetadata metadata) override;
    QCoro::Task<UpdateMeetingResponse> updateMeeting(QString meetingId, QList<TranscriptSegment> transcript,
                                                     QList<InstantAnswerLog> instantAnswerLogs,
                                                     std::optional<QDateTime> endedAt) override;
    QCoro::Task<ProcessMeetingResponse> processMeeting(QString meetingId) override;

private:
    // prefix followed by the encoded identifier.
    static QString meetingPath(const QString &prefix, const QString &meetingId);
};
