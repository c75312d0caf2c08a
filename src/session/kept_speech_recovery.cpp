#include "session/kept_speech_recovery.h"

#include "api/meetings_client.h"
#include "core/diagnostics.h"
#include "core/error.h"
#include "session/meeting_tracking_api.h"
#include "session/processing_retry_policy.h"
#include "transcription/audio_keep.h"
#include "transcription/pending_audio_buffer.h"

#include <QPointer>

#include <algorithm>

KeptSpeechRecovery::KeptSpeechRecovery(QString root, MeetingsClient &meetings, MeetingTrackingAPI &tracking,
                                       Transcribe transcribe, QObject *parent)
    : QObject(parent)
    , m_root(std::move(root))
    , m_meetings(meetings)
    , m_tracking(tracking)
    , m_transcribe(std::move(transcribe))
{
}

QCoro::Task<void> KeptSpeechRecovery::recoverAll()
{
    if (m_root.isEmpty())
        co_return;
    QPointer<KeptSpeechRecovery> self(this);
    for (AudioKeep keep : AudioKeep::all(m_root)) {
        const std::optional<KeptAudioReader> audio = keep.open();
        if (!audio)
            continue; // set aside
        if (audio->atEnd()) {
            keep.remove();
            continue;
        }
        const qsizetype bytes = qsizetype(audio->totalBytes());
        Diagnostics::print(QStringLiteral("🔄 Transcribing %1 of speech kept on disk for meeting %2")
                               .arg(PendingAudioBuffer::durationText(bytes), keep.meetingId()));
        const std::optional<QList<TranscriptSegment>> lines = co_await m_transcribe(*audio);
        if (!self)
            co_return;
        if (!lines) {
            Diagnostics::print(QStringLiteral("⚠️ The speech kept on disk for meeting %1 could not be transcribed; "
                                              "it is tried again at the next start")
                                   .arg(keep.meetingId()));
            continue;
        }
        const bool settled = co_await addToMeeting(keep.meetingId(), *lines);
        if (!self)
            co_return;
        if (settled)
            keep.remove();
    }
}

QCoro::Task<bool> KeptSpeechRecovery::addToMeeting(QString meetingId, QList<TranscriptSegment> lines)
{
    if (lines.isEmpty()) {
        Diagnostics::print(
            QStringLiteral("ℹ️ The speech kept on disk for meeting %1 holds no words").arg(meetingId));
        co_return true;
    }
    const QPointer<KeptSpeechRecovery> self(this);
    try {
        const Meeting meeting = co_await m_meetings.fetchMeeting(meetingId);
        if (!self)
            co_return false;
        QList<TranscriptSegment> transcript;
        for (const TranscriptItem &item : meeting.transcript) {
            TranscriptSegment line;
            line.id = item.id;
            line.speaker = item.speaker;
            line.text = item.text;
            line.timestamp = item.timestamp;
            line.isPartial = false;
            line.isFormatted = true;
            line.endOfTurn = true;
            transcript.append(line);
        }
        transcript.append(lines);
        std::stable_sort(
            transcript.begin(), transcript.end(),
            [](const TranscriptSegment &a, const TranscriptSegment &b) { return a.timestamp < b.timestamp; });
        const std::optional<QDateTime> ended =
            meeting.endTimestampUtc.isValid() ? std::optional(meeting.endTimestampUtc) : std::nullopt;
        co_await m_tracking.updateMeeting(meetingId, transcript, meeting.instantAnswerLogs, ended);
    } catch (const Error &error) {
        const bool passing = ProcessingRetryPolicy::keepsMeetingAfter(error);
        Diagnostics::print(
            QStringLiteral("⚠️ The speech kept on disk for meeting %1 could not be added to it (%2); %3")
                .arg(meetingId, error.description(),
                     passing ? QStringLiteral("it is tried again at the next start")
                             : QStringLiteral("it is dropped")));
        co_return !passing;
    }
    Diagnostics::print(
        QStringLiteral("✅ Added %1 lines of speech kept on disk to meeting %2").arg(lines.size()).arg(meetingId));
    co_return true;
}

#include "moc_kept_speech_recovery.cpp"
