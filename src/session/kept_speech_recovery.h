#pragma once

#include "session/live_meeting_metadata.h"
#include "session/transcript_journal.h"
#include "transcription/kept_audio_reader.h"
#include "transcription/transcript_segment.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

class AudioKeep;
class MeetingsClient;
class MeetingTrackingAPI;
class UnfinishedMeetings;

// At the start: the speech an earlier run kept on disk (under root, one folder a meeting: the
// lines of its TranscriptJournal and the audio of its AudioKeep, transcribed) is added, in time
// order, to its meeting's transcript on the backend (which makes notes of a processed meeting
// again), with the end the user asked for when the journal holds one; then the keep is removed. The
// journal names the meeting (a keep without one is named after it): a meeting its run never got
// created on the backend is created first, from what the journal says it is, and a meeting whose
// run did not finish its end (its journal is still there) has its notes asked for once its lines
// are in. The keeps of this run's meetings are left alone.
// Safe to run again at any point: lines already stored (a recovery whose reply never came) are
// not added again (TranscriptMerge), and nothing is sent when all are stored. A keep whose
// transcription or update fails in a way that may pass stays for the next start; one whose
// meeting is gone (or refused) is removed with a line. While it runs, each meeting whose keep it has
// not yet stored or left for the next start counts as recovering, so that whatever waits for one
// meeting's speech waits for that keep alone. Runs on the GUI thread; never fails.
class KeptSpeechRecovery : public QObject
{
    Q_OBJECT

public:
    // The finished lines of the audio; none when not all of it could be transcribed.
    using Transcribe = std::function<QCoro::Task<std::optional<QList<TranscriptSegment>>>(KeptAudioReader)>;
    // Nothing is owned; the clients and the live meetings (none: no keep is this run's, and no
    // notes are asked for here) outlive the recovery.
    KeptSpeechRecovery(QString root, MeetingsClient &meetings, MeetingTrackingAPI &tracking, Transcribe transcribe,
                       UnfinishedMeetings *liveMeetings = nullptr, QObject *parent = nullptr);

    QCoro::Task<void> recoverAll();

    // Whether this run's recovery has not yet stored (or left for the next start) the meeting's keep.
    bool isRecovering(const QString &meetingId) const { return m_recovering.contains(meetingId); }
    // The same for a meeting as the backend lists it (its identifier in any spelling).
    bool isRecovering(const QUuid &meetingId) const;
    // Returns once the meeting's keep is no longer recovering (at once when it is not).
    QCoro::Task<void> waitFor(QString meetingId);

Q_SIGNALS:
    // A recovery began (its meetings now recovering) or one meeting's keep ended: stored, dropped,
    // or left for the next start.
    void recoveringChanged();

private:
    // The backend identifier of the keep's meeting: the journal's, else the keep's name (a keep of an
    // earlier version, named after it, or a meeting not created yet).
    static QString meetingIdOf(const AudioKeep &keep, const TranscriptJournal::Contents &journal);
    // Creates the meeting on the backend and writes its identifier to the keep's journal; none when
    // it failed (a keep whose creation is refused in a way that cannot pass is removed).
    QCoro::Task<std::optional<QString>> createMeeting(AudioKeep keep, LiveMeetingMetadata meeting);
    void endRecoveryOf(const QString &meetingId);
    void endAllRecoveries();

    // Adds the lines not stored yet, and the end the user asked for (if known), to the meeting.
    // True when the keep may go.
    QCoro::Task<bool> addToMeeting(QString meetingId, QList<TranscriptSegment> lines, std::optional<QDateTime> ended);

    QString m_root;
    MeetingsClient &m_meetings;
    MeetingTrackingAPI &m_tracking;
    Transcribe m_transcribe;
    UnfinishedMeetings *m_liveMeetings;
    QSet<QString> m_recovering;
};
