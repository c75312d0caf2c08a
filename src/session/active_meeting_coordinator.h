#pragma once

#include "session/active_meeting_coordination.h"
#include "session/live_meeting_metadata.h"
#include "transcription/live_transcription.h"

#include <QObject>

#include <memory>

class Clock;
class IgnoredMeetingsHelper;
class MeetingOverlayControl;
class MeetingSession;
class MeetingSessionManager;
class MeetingTranscriptionControl;

// Keeps the one meeting the app tracks and performs every change of it. A start publishes the new
// meeting, opens its live session and creates it on the backend (returning once the creation has
// finished, well or not), then starts its transcription, which hands its lines to that session, and
// shows the assistant; the end clears the meeting, stops its transcription and ends its live
// session, and isEnding holds until it has. A meeting whose live session has had no transcript for
// more than 600 seconds is ended so too (the pill goes, the capture and the stream stop, the last
// turns are stored), at the time of its last transcript. A meeting may start while an earlier one
// still ends: each keeps its own session. Everything runs on the GUI thread; no operation fails to
// its caller.
//
// Mends:
// - A meeting ended while its live meeting was still being created starts nothing afterwards:
//   the start starts the transcription and shows the assistant only when its meeting is still
//   the current one.
// - endMeeting (which only prints its two lines when no meeting is tracked) ends the live
//   session of the meeting it ends, never the session of a meeting started while it was
//   stopping the transcription.
class ActiveMeetingCoordinator : public QObject, public ActiveMeetingCoordination
{
    Q_OBJECT

public:
    // Nothing is owned; everything outlives the coordinator.
    ActiveMeetingCoordinator(MeetingSessionManager &sessionManager, MeetingOverlayControl &overlay,
                             MeetingTranscriptionControl &transcriptions, IgnoredMeetingsHelper &ignoredMeetings,
                             const Clock &clock, QObject *parent = nullptr);

    const std::optional<ActiveMeetingData> &currentMeeting() const override { return m_currentMeeting; }

    QCoro::Task<void> startMeetingFromWindow(MeetingWindowData window, MeetingPlatform platform) override;
    QCoro::Task<void> startMeetingFromCalendarEvent(CalendarEvent event) override;
    QCoro::Task<void> startManualMeeting(QString title) override;
    QCoro::Task<void> attachWindow(MeetingWindowData window) override;
    QCoro::Task<void> attachCalendarEvent(CalendarEvent event) override;
    // `automatic`: not ended by the user; a meeting with a window ended by the user holds that
    // window back from detection for an hour. The transcription sends what it kept through an
    // outage for at most keptAudioWait before its stream closes. The meeting ended at endedAt (now
    // when none).
    QCoro::Task<void> endMeeting(bool automatic,
                                 std::chrono::milliseconds keptAudioWait = LiveTranscription::kKeptAudioWait,
                                 std::optional<QDateTime> endedAt = std::nullopt);
    // A quit's bound: the ends under way send the kept audio and await its last turns for at most
    // keptAudioWait from now (what is not recognised then is kept on disk for the next start), and
    // the last syncs of ends, under way or to come, are not tried again after a failure (their
    // lines and end are in the session's journal for the next start).
    void shortenEnds(std::chrono::milliseconds keptAudioWait);
    // Suspends the end detection of the current meeting, if any.
    void suppressEndDetectionForCurrentMeeting();
    // A meeting's end is under way: it is no longer the current meeting, but its transcription is
    // still stopping (kept audio going out) or its session still ending.
    bool isEnding() const { return m_endsUnderway > 0; }

Q_SIGNALS:
    void currentMeetingChanged();
    // An end of a meeting has finished (its session ended, processed or kept for the next start).
    void meetingEnded();

private:
    void publish(std::optional<ActiveMeetingData> meeting);
    bool isCurrent(const QUuid &meetingId) const { return m_currentMeeting && m_currentMeeting->id == meetingId; }
    // The live session had no transcript for too long: its meeting, if it is the current one, ends.
    void endInactiveMeeting(const std::shared_ptr<MeetingSession> &session);
    // Publishes the meeting, opens its live session and creates it; then, unless the meeting ended
    // meanwhile, its transcription starts and the assistant shows. True when they did.
    QCoro::Task<bool> start(ActiveMeetingData meeting, LiveMeetingMetadata metadata);
    // The local time for the diagnostics, in square brackets.
    QString timeStamp() const;

    MeetingSessionManager &m_sessionManager;
    MeetingOverlayControl &m_overlay;
    MeetingTranscriptionControl &m_transcriptions;
    IgnoredMeetingsHelper &m_ignoredMeetings;
    const Clock &m_clock;
    std::optional<ActiveMeetingData> m_currentMeeting;
    std::shared_ptr<MeetingSession> m_currentSession; // the current meeting's live session
    int m_endsUnderway = 0;
};
