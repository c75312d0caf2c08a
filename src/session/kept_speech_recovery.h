#pragma once

#include "transcription/kept_audio_reader.h"
#include "transcription/transcript_segment.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class MeetingsClient;
class MeetingTrackingAPI;

// At the start: the speech an earlier run kept on disk (AudioKeep under root, one a meeting) is
// transcribed and its lines are added, in time order, to its meeting's transcript on the backend
// (which makes notes of a processed meeting again); then the keep is removed. A keep whose
// transcription or update fails in a way that may pass stays for the next start; one whose
// meeting is gone (or refused) is removed with a line. Runs on the GUI thread; never fails.
class KeptSpeechRecovery : public QObject
{
    Q_OBJECT

public:
    // The finished lines of the audio; none when not all of it could be transcribed.
    using Transcribe = std::function<QCoro::Task<std::optional<QList<TranscriptSegment>>>(KeptAudioReader)>;

    // Nothing is owned; both clients outlive the recovery.
    KeptSpeechRecovery(QString root, MeetingsClient &meetings, MeetingTrackingAPI &tracking, Transcribe transcribe,
                       QObject *parent = nullptr);

    QCoro::Task<void> recoverAll();

private:
    // True when the keep may go.
    QCoro::Task<bool> addToMeeting(QString meetingId, QList<TranscriptSegment> lines);

    QString m_root;
    MeetingsClient &m_meetings;
    MeetingTrackingAPI &m_tracking;
    Transcribe m_transcribe;
};
