#pragma once

#include "session/live_meeting_metadata.h"
#include "session/meeting_dynamic_data.h"
#include "session/transcript_journal.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// One tracked meeting as a live meeting on the backend. One object, shared by the session manager
// (which changes it, on the GUI thread), the meeting's transcription (whose lines it takes) and
// whoever reads the current session. Its local identity names its keep folder (its transcript
// journal and its kept audio) from its first moment, before the backend knows it.
class MeetingSession
{
public:
    // A fresh session: empty transcript, no backend identifier, nothing synced yet, needing a
    // sync, its last transcript update at its creation.
    MeetingSession(LiveMeetingMetadata startMetadata, const QDateTime &now)
        : localId(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
        , metadata(std::move(startMetadata))
        , lastTranscriptUpdateTime(now)
    {
    }
    MeetingSession(const MeetingSession &) = delete;
    MeetingSession &operator=(const MeetingSession &) = delete;

    const QString localId; // an upper-case UUID
    const LiveMeetingMetadata metadata;
    MeetingDynamicData dynamicData;
    std::optional<QString> serverMeetingId; // set once, when the creation on the backend succeeded
    std::optional<QDateTime> lastSyncTime;
    bool needsSync = true;                  // holds transcript the backend has not received
    std::optional<QDateTime> lastTranscriptUpdateTime;
    // The meeting's journal on disk from its start (none without a keep folder): what it is, its
    // backend identifier once known, its finished lines (how many of them it holds) and its end.
    std::optional<TranscriptJournal> journal;
    qsizetype journaledLines = 0;
    std::optional<QDateTime> journaledEnd; // the end asked for, once the journal holds it

    // The session manager's bookkeeping of its work on this session.
    struct Progress
    {
        bool creating = false;          // the creation request is in flight
        bool syncInFlight = false;      // an update request is in flight
        bool ending = false;            // its end has begun: nothing new starts for it
        quint64 transcriptRevision = 0; // counts the transcript updates
        bool keptAudioHeld = false;     // the transcription holds audio kept through an outage
        bool awaitingKeptAudio = false; // the inactivity end waits for that audio's turns
    };
    Progress progress;
};
