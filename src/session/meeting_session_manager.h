#pragma once

#include "api/calendar_event.h"
#include "api/meeting_platform.h"
#include "session/live_meeting_metadata.h"
#include "session/meeting_session.h"
#include "session/unfinished_meetings.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

#include <chrono>
#include <memory>
#include <optional>

class CalendarEventMonitor;
class Clock;
class LiveTranscriptSink;
class MeetingTrackingAPI;
class QSettings;
class Timer;
class TimerSource;

// Mirrors each tracked meeting as a live meeting on the backend, in a session of its own: opens
// its TranscriptJournal at once (in its keep folder under keepRoot, named by the session's local
// identity, where the next start's KeptSpeechRecovery finds what the backend may not have) with
// what the meeting is, creates it on the backend (remembering its identifier under
// "live_meeting_id" and in the journal), writes each finished line that the meeting's
// transcription hands to its session to the journal as it comes, sends the backend the whole
// transcript every 30 seconds when there is something new, says when it has had no transcript for
// more than 600 seconds (sessionInactive: the coordinator ends its meeting as the end control
// does), and at the end writes the end asked for to the journal, syncs a last time and asks for it
// to be processed into notes (the journal goes once both are done). A meeting left live by an
// earlier run is processed at the next start. Everything runs on the GUI thread; no operation fails
// to its caller (failures are printed).
//
// A meeting's lines go to its own session, whatever meeting is current when they come: a meeting
// ending (its last turns still being recognised) and the next one started meanwhile each keep
// theirs (transcriptSink).
//
// Mends:
// - A meeting whose creation fails is not thrown away: its journal (and keep) exist from its first
//   moment; a creation that failed in a way that may pass (ProcessingRetryPolicy) is tried again
//   after 1, 2, 4 … up to 30 s while the meeting runs, then what was said meanwhile is sent at
//   once; its end tries again after 1, 2, 4 and 8 s (once at a quit), and a meeting still not
//   created then is left in its journal, which the next start creates and fills.
// - A session ended while its creation is in flight waits for the creation, then ends like any
//   other (its final sync and processing): it never gets a sync timer afterwards.
// - endSession(session, ...) ends that session only; it never clears a newer one started meanwhile,
//   nor its stored identifier or sync timer.
// - No transcript update is lost: a sync clears needsSync only when the transcript it sent is still
//   the newest; syncs of a session never overlap (a tick is skipped while one is in flight, the
//   final sync waits for it), so an older transcript never overwrites a newer one on the backend.
// - The final sync of a manual end does not check inactivity (no second processing), and a failure
//   that can pass by itself (ProcessingRetryPolicy) is tried again after 1, 2, 4 and 8 seconds
//   before the end goes on without it, with a line.
// - "live_meeting_id" stays after a failed processing request only when the failure can pass by
//   itself (ProcessingRetryPolicy: network, time-out, 401, 408, 429, 5xx); the next start tries
//   again. A meeting kept so is processed before a new live meeting's identifier replaces it,
//   unless it is a meeting of this run whose end is still under way (its last sync not sent yet).
// - The inactivity end does not throw away speech kept through an outage: while the transcription
//   holds such audio (not sent yet, or its last turns not back), it waits, at most as long as an
//   end waits for kept audio (LiveTranscription::kKeptAudioWait), and says the session is inactive
//   only if no transcript arrived meanwhile.
class MeetingSessionManager : public QObject, public UnfinishedMeetings
{
    Q_OBJECT

public:
    static constexpr auto kLiveMeetingIdKey = "live_meeting_id";
    static constexpr std::chrono::seconds kSyncInterval{30};
    static constexpr std::chrono::seconds kInactivityThreshold{600};
    static constexpr int kCalendarMatchMinutes = 5;
    static constexpr int kFinalSyncAttempts = 5;
    static constexpr std::chrono::seconds kFinalSyncFirstRetry{1};
    // A creation that failed in a way that may pass is tried again after 1, 2, 4 … up to 30 s.
    static constexpr std::chrono::seconds kCreationFirstRetry{1};
    static constexpr std::chrono::seconds kCreationLongestRetry{30};

    // Nothing is owned; everything outlives the manager. keepRoot: where each meeting's keep folder
    // is (AudioKeep); empty: no journal.
    MeetingSessionManager(MeetingTrackingAPI &api, const CalendarEventMonitor &calendar, QSettings &settings,
                          const Clock &clock, TimerSource &timers, QString keepRoot = {}, QObject *parent = nullptr);
    ~MeetingSessionManager() override;

    // The session of the meeting started last; null when there is none, or once its end has finished.
    const std::shared_ptr<MeetingSession> &currentSession() const { return m_currentSession; }

    // What a meeting started from a window is: the first of today's events on the same platform
    // (or "other") that starts within the next 5 minutes linked, its title, else the window's.
    LiveMeetingMetadata windowMeetingMetadata(MeetingPlatform platform, QString windowTitle) const;
    // Makes a meeting's session; it is the current one from now on.
    std::shared_ptr<MeetingSession> openSession(LiveMeetingMetadata metadata);
    // Creates the session's live meeting on the backend and starts the sync timer; returns once the
    // creation has finished, successfully or not.
    QCoro::Task<void> createLiveMeeting(std::shared_ptr<MeetingSession> session);
    // Ends that session (null: nothing), whether or not it is still the current one: its last sync
    // tells the backend the meeting ended at endedAt (the end control's press; now when none),
    // then its notes are asked for.
    QCoro::Task<void> endSession(std::shared_ptr<MeetingSession> session,
                                 std::optional<QDateTime> endedAt = std::nullopt);
    // The end of that session was asked for at endedAt: written to its journal at once, so that the
    // next start stores it as the meeting's end should the last sync not happen.
    void noteEndAsked(const std::shared_ptr<MeetingSession> &session, const QDateTime &endedAt);
    // A quit: from now on the last sync of an end whose lines are in a journal is sent once, not
    // tried again after a failure (the next start sends what the journal holds), so the end fits
    // the quit's bound.
    void sendLastSyncsOnce() { m_lastSyncsOnce = true; }
    // The meeting an earlier run left live (empty: none).
    QString unfinishedMeetingId() const;
    // Processes the meeting an earlier run left live, if any.
    QCoro::Task<void> recoverUnfinishedMeeting();
    // Processes a meeting of an earlier run whose speech kept on disk was just added to it; it is no
    // longer the unfinished one once settled.
    QCoro::Task<void> processRecoveredMeeting(QString meetingId) override;
    // The keep is a session's of this run whose end has not finished.
    bool holdsKeep(const QString &keepName) const override { return m_openKeeps.contains(keepName); }

    // Where one meeting's transcription hands its transcript: to that session, for as long as the
    // transcription lives.
    std::shared_ptr<LiveTranscriptSink> transcriptSink(std::shared_ptr<MeetingSession> session);
    // Replaces the session's transcript; the next tick sends it.
    void updateTranscript(const std::shared_ptr<MeetingSession> &session, QList<TranscriptSegment> transcript);
    // Whether the session's transcription holds audio kept through an outage.
    void holdKeptAudio(const std::shared_ptr<MeetingSession> &session, bool held);

    // The first event of today's list, in order, that starts 0 to minutes × 60 seconds from now
    // and whose platform fits (equal, or either is "other").
    std::optional<CalendarEvent> findMatchingCalendarEvent(MeetingPlatform platform, int minutes) const;

Q_SIGNALS:
    void currentSessionChanged();
    // A session's creation or sync finished (what waiting ends wait for).
    void sessionProgressed();
    // A session got a transcript, or its transcription's kept audio changed.
    void transcriptionProgressed();
    // The session has had no transcript for more than 600 seconds (said at each tick that finds so,
    // until its end begins).
    void sessionInactive(const std::shared_ptr<MeetingSession> &session);

private:
    // What an end tries again after a passing failure.
    enum class EndStep { create, sync };

    // True when the backend created the meeting; *passing, when given, tells a failure that asking
    // again may mend.
    QCoro::Task<bool> createMeetingOnServer(std::shared_ptr<MeetingSession> session, bool *passing = nullptr);
    // Tries the creation again after 1, 2, 4 … up to 30 s, while the failures may pass, until it
    // succeeds (and sends what was said meanwhile) or the session's end begins.
    QCoro::Task<void> keepCreating(std::shared_ptr<MeetingSession> session);
    // Sends the transcript when the session needs it. True when the inactivity check may follow
    // (nothing to send, or sent); false without backend identifier or after a failure, which
    // *passing tells apart when given: a failure that asking again may mend.
    // endedAt: the meeting's end, sent with the last sync.
    QCoro::Task<bool> syncToServer(std::shared_ptr<MeetingSession> session, bool *passing = nullptr,
                                   std::optional<QDateTime> endedAt = std::nullopt);
    // The creation (of a meeting not created yet) or the last sync of an end, tried again after 1,
    // 2, 4 and 8 s while the failure may pass (once at a quit, its journal holding the rest); true
    // when it succeeded.
    QCoro::Task<bool> tryAtEnd(std::shared_ptr<MeetingSession> session, EndStep step, QDateTime endedAt);
    QCoro::Task<void> syncAndCheckInactivity(std::shared_ptr<MeetingSession> session);
    QCoro::Task<void> checkInactivity(std::shared_ptr<MeetingSession> session);
    bool isInactive(const MeetingSession &session) const;
    // Waits while the session's transcription holds kept audio and no transcript arrives, at most
    // LiveTranscription::kKeptAudioWait.
    QCoro::Task<void> waitForKeptAudio(std::shared_ptr<MeetingSession> session);
    // True when the stored identifier may go: processed, or a failure that asking again cannot mend.
    QCoro::Task<bool> processMeeting(QString meetingId);
    // Processes the meeting still stored under "live_meeting_id" (kept after a passing failure)
    // before newMeetingId takes its place.
    QCoro::Task<void> processKeptMeeting(QString newMeetingId);

    // Writes the lines of the session's transcript that its journal does not hold yet.
    void journalNewLines(MeetingSession &session);

    void onSyncTick();
    void startSyncTimer(const std::shared_ptr<MeetingSession> &session);
    void stopSyncTimer(const std::shared_ptr<MeetingSession> &session);
    // Sets currentSession to none when it is still that session.
    void clearSession(const std::shared_ptr<MeetingSession> &session);
    // Removes "live_meeting_id" when it still holds that identifier.
    void forgetStoredMeeting(const QString &meetingId);

    MeetingTrackingAPI &m_api;
    const CalendarEventMonitor &m_calendar;
    QSettings &m_settings;
    const Clock &m_clock;
    TimerSource &m_timers;
    const QString m_keepRoot;
    std::unique_ptr<Timer> m_syncTimer;
    std::weak_ptr<MeetingSession> m_syncTimerSession;
    std::shared_ptr<MeetingSession> m_currentSession;
    QSet<QString> m_processing;   // identifiers whose processing request is under way
    QSet<QString> m_liveMeetings; // this run's meetings, from their creation until their end has finished
    QSet<QString> m_openKeeps;    // the local identities of this run's sessions until their end has finished
    bool m_lastSyncsOnce = false;
};
