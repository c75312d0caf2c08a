/*
 * Maps the three live-meeting calls onto the base service's post and put. Creation posts the
 * metadata as a creation body. An update puts the transcript, the answer logs and the optional end
 * time to the meeting's own path. Processing posts an empty body to the processing path.
 */
#include "session/meeting_tracking_api_service.h"

#include "api/empty_body.h"
#include "session/create_meeting_body.h"
#include "session/update_meeting_body.h"

QString MeetingTrackingAPIService::meetingPath(const QString &prefix, const QString &meetingId)
{
    // The identifier is encoded as one path segment after the prefix; the unencoded full path is
    // passed alongside it.
    return prefix + percentEncodedPathSegment(meetingId, prefix + meetingId);
}

QCoro::Task<CreateMeetingResponse> MeetingTrackingAPIService::createMeeting(LiveMeetingMetadata metadata)
{
    co_return co_await post<CreateMeetingResponse>(QStringLiteral("/meeting/live"), CreateMeetingBody::from(metadata));
}

QCoro::Task<UpdateMeetingResponse> MeetingTrackingAPIService::updateMeeting(QString meetingId,
                                                                            QList<TranscriptSegment> transcript,
                                                                            QList<InstantAnswerLog> instantAnswerLogs,
                                                                            std::optional<QDateTime> endedAt)
{
    const QString path = meetingPath(QStringLiteral("/meeting/live/"), meetingId);
    // endedAt is moved into the body; none means the update says nothing of the meeting's end.
    co_return co_await put<UpdateMeetingResponse>(
        path, UpdateMeetingBody::from(transcript, instantAnswerLogs, std::move(endedAt)));
}

QCoro::Task<ProcessMeetingResponse> MeetingTrackingAPIService::processMeeting(QString meetingId)
{
    const QString path = meetingPath(QStringLiteral("/meeting/process/"), meetingId);
    co_return co_await post<ProcessMeetingResponse>(path, EmptyBody{});
}
