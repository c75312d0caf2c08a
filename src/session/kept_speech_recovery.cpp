/*
 * Recovers speech that earlier runs kept on disk and adds it to meetings on the backend.
 * recoverAll lists the keeps, drops those this run's live meetings hold, marks each remaining
 * meeting as recovering, then handles the keeps one at a time: read the journal, transcribe any
 * unread audio, create the meeting if the journal says it never was, merge the lines into the
 * stored transcript and remove the keep once settled. Each keep's mark ends whatever its outcome,
 * and a scope guard clears every mark if the run stops early, which lets waitFor callers resume. A
 * QPointer check follows every await, as the object may be destroyed meanwhile.
 */
#include "session/kept_speech_recovery.h"

#include "api/meetings_client.h"
#include "core/diagnostics.h"
#include "core/error.h"
#include "session/meeting_tracking_api.h"
#include "session/processing_retry_policy.h"
#include "session/transcript_journal.h"
#include "session/transcript_merge.h"
#include "session/unfinished_meetings.h"
#include "transcription/audio_keep.h"
#include "transcription/pending_audio_buffer.h"

#include <QCoro/QCoroSignal>
#include <QPointer>
#include <QScopeGuard>

#include <algorithm>

KeptSpeechRecovery::KeptSpeechRecovery(QString root, MeetingsClient &meetings, MeetingTrackingAPI &tracking,
                                       Transcribe transcribe, UnfinishedMeetings *liveMeetings, QObject *parent)
    : QObject(parent)
    , m_root(std::move(root))
    , m_meetings(meetings)
    , m_tracking(tracking)
    , m_transcribe(std::move(transcribe))
    , m_liveMeetings(liveMeetings)
{
}

QCoro::Task<void> KeptSpeechRecovery::recoverAll()
{
    // An empty root gives nowhere to look, so the run does nothing and emits nothing.
    if (m_root.isEmpty())
        co_return;
    QPointer<KeptSpeechRecovery> self(this);
    // However the run ends (an error escaping it too), no meeting waits for a keep it left.
    const auto leftNone = qScopeGuard([self] {
        if (self)
            self->endAllRecoveries();
    });
    QList<AudioKeep> keeps = AudioKeep::all(m_root);
    // With a null m_liveMeetings no keep is skipped.
    keeps.removeIf(
        [this](const AudioKeep &keep) { return m_liveMeetings && m_liveMeetings->holdsKeep(keep.meetingId()); });
    // All marks are set before the first await, so a waitFor made during the run already sees
    // every meeting; each journal is read here and again in the loop.
    for (const AudioKeep &keep : std::as_const(keeps))
        m_recovering.insert(meetingIdOf(keep, TranscriptJournal(keep.directory()).read()));
    // One signal for the whole batch; none when there are no keeps.
    if (!keeps.isEmpty())
        Q_EMIT recoveringChanged();
    for (AudioKeep keep : keeps) {
        // The lines first: a keep whose audio cannot be read whole keeps them beside its readable part.
        const TranscriptJournal::Contents journal = TranscriptJournal(keep.directory()).read();
        const QString recovering = meetingIdOf(keep, journal);
        if (journal.unreadable > 0)
            Diagnostics::print(
                QStringLiteral("⚠️ The transcript kept on disk for meeting %1 has %2 unreadable records")
                    .arg(keep.meetingId())
                    .arg(journal.unreadable));
        const std::optional<KeptAudioReader> audio = keep.open();
        QList<TranscriptSegment> lines = journal.lines;
        // Audio is transcribed only when the keep opens and has unread bytes; a keep whose audio
        // cannot be opened goes on with its journal lines alone.
        if (audio && !audio->atEnd()) {
            const qsizetype bytes = qsizetype(audio->totalBytes());
            Diagnostics::print(QStringLiteral("🔄 Transcribing %1 of speech kept on disk for meeting %2")
                                   .arg(PendingAudioBuffer::durationText(bytes), keep.meetingId()));
            const std::optional<QList<TranscriptSegment>> heard = co_await m_transcribe(*audio);
            if (!self)
                co_return;
            // A failed transcription leaves the keep on disk untouched and ends only this
            // meeting's mark.
            if (!heard) {
                Diagnostics::print(
                    QStringLiteral("⚠️ The speech kept on disk for meeting %1 could not be transcribed; "
                                   "it is tried again at the next start")
                        .arg(keep.meetingId()));
                endRecoveryOf(recovering);
                continue;
            }
            lines.append(*heard);
        }
        // No lines and no recorded end leave nothing to send, so the keep is deleted without any
        // backend call; a keep with an end but no lines still goes on to update the end.
        if (lines.isEmpty() && !journal.ended) {
            keep.remove();
            endRecoveryOf(recovering);
            continue;
        }
        QString meetingId = recovering;
        // Metadata without a backend id means the meeting was never created; once it is, the new
        // id replaces the keep's name for the update.
        if (journal.meeting && !journal.meetingId) {
            const std::optional<QString> created = co_await createMeeting(keep, *journal.meeting);
            if (!self)
                co_return;
            // createMeeting already removed the keep when the failure cannot pass; otherwise the
            // keep stays for the next start.
            if (!created) {
                endRecoveryOf(recovering);
                continue;
            }
            meetingId = *created;
        }
        const bool settled = co_await addToMeeting(meetingId, lines, journal.ended);
        if (!self)
            co_return;
        // Its run did not finish its end (or a creation of this recovery did not): its notes.
        if (settled && journal.meeting && m_liveMeetings) {
            // Reached only for a journal with metadata and when live meetings were given, after
            // the lines are stored.
            co_await m_liveMeetings->processRecoveredMeeting(meetingId);
            if (!self)
                co_return;
        }
        // An unsettled keep stays, and the merge keeps the next start's retry from adding its
        // lines twice.
        if (settled)
            keep.remove();
        endRecoveryOf(recovering);
    }
}

QString KeptSpeechRecovery::meetingIdOf(const AudioKeep &keep, const TranscriptJournal::Contents &journal)
{
    // A journal without a meetingId gives the keep's own name.
    return journal.meetingId.value_or(keep.meetingId());
}

QCoro::Task<std::optional<QString>> KeptSpeechRecovery::createMeeting(AudioKeep keep, LiveMeetingMetadata meeting)
{
    try {
        // On failure the journal is not written, so the next start creates the meeting again from
        // the same metadata.
        const CreateMeetingResponse reply = co_await m_tracking.createMeeting(std::move(meeting));
        // A recovery that runs again adds to this meeting, not to a new one.
        TranscriptJournal(keep.directory()).appendMeetingId(reply.id);
        Diagnostics::print(QStringLiteral("✅ The meeting kept on disk as %1 is created on the server: %2")
                               .arg(keep.meetingId(), reply.id));
        co_return reply.id;
    } catch (const Error &error) {
        // A failure that may pass keeps the keep; any other deletes it, so it is never tried
        // again.
        const bool passing = ProcessingRetryPolicy::keepsMeetingAfter(error);
        Diagnostics::print(
            QStringLiteral("⚠️ The meeting kept on disk as %1 could not be created on the server (%2); %3")
                .arg(keep.meetingId(), error.description(),
                     passing ? QStringLiteral("it is tried again at the next start")
                             : QStringLiteral("it is dropped")));
        if (!passing)
            keep.remove();
    }
    co_return std::nullopt;
}

bool KeptSpeechRecovery::isRecovering(const QUuid &meetingId) const
{
    // A null uuid matches nothing; each string is parsed as a QUuid, so a braced or upper-case
    // spelling of the same id still matches.
    return !meetingId.isNull()
        && std::any_of(m_recovering.cbegin(), m_recovering.cend(),
                       [&meetingId](const QString &recovering) { return QUuid(recovering) == meetingId; });
}

QCoro::Task<void> KeptSpeechRecovery::waitFor(QString meetingId)
{
    const QPointer<KeptSpeechRecovery> self(this);
    // Checks again after every recoveringChanged, since the signal also fires for other meetings.
    while (self && isRecovering(meetingId))
        co_await qCoro(this, &KeptSpeechRecovery::recoveringChanged);
}

void KeptSpeechRecovery::endRecoveryOf(const QString &meetingId)
{
    // Emits only when the id was marked, so repeated ends of one meeting signal once.
    if (m_recovering.remove(meetingId))
        Q_EMIT recoveringChanged();
}

void KeptSpeechRecovery::endAllRecoveries()
{
    // Nothing to clear means no signal, so the guard at the end of a finished run emits nothing.
    if (m_recovering.isEmpty())
        return;
    m_recovering.clear();
    Q_EMIT recoveringChanged();
}

QCoro::Task<bool> KeptSpeechRecovery::addToMeeting(QString meetingId, QList<TranscriptSegment> lines,
                                                   std::optional<QDateTime> ended)
{
    const QPointer<KeptSpeechRecovery> self(this);
    qsizetype added = 0;
    try {
        const Meeting meeting = co_await m_meetings.fetchMeeting(meetingId);
        if (!self)
            co_return false;
        QList<TranscriptSegment> stored;
        // The stored transcript is turned into finished segments so the merge compares like with
        // like.
        for (const TranscriptItem &item : meeting.transcript)
            stored.append(TranscriptSegment::finished(item.id, item.speaker, item.text, item.timestamp));
        // A recovery that ran before may have stored these lines already (its reply never came).
        const TranscriptMerge::Merged merged = TranscriptMerge::merge(std::move(stored), lines);
        // The count of keep lines that were not in the stored transcript.
        added = merged.added;
        // The end the user asked for, which the last sync could not send, holds over the stored one.
        const std::optional<QDateTime> end = ended ? ended
            : meeting.endTimestampUtc.isValid()    ? std::optional(meeting.endTimestampUtc)
                                                   : std::nullopt;
        // Nothing new and the end already agrees: no update is sent; a second recovery after a
        // lost reply finds everything stored and just lets the keep go.
        if (added == 0 && (!ended || *ended == meeting.endTimestampUtc)) {
            Diagnostics::print(
                QStringLiteral("ℹ️ The speech kept on disk for meeting %1 is stored already").arg(meetingId));
            co_return true;
        }
        // The stored instant answer logs go back unchanged; the end falls back to the stored one
        // when the journal has none.
        co_await m_tracking.updateMeeting(meetingId, merged.transcript, meeting.instantAnswerLogs, end);
    } catch (const Error &error) {
        const bool passing = ProcessingRetryPolicy::keepsMeetingAfter(error);
        Diagnostics::print(
            QStringLiteral("⚠️ The speech kept on disk for meeting %1 could not be added to it (%2); %3")
                .arg(meetingId, error.description(),
                     passing ? QStringLiteral("it is tried again at the next start")
                             : QStringLiteral("it is dropped")));
        // False keeps the keep for a failure that may pass; true lets it be removed for one that
        // cannot.
        co_return !passing;
    }
    Diagnostics::print(
        QStringLiteral("✅ Added %1 lines of speech kept on disk to meeting %2").arg(added).arg(meetingId));
    co_return true;
}

#include "moc_kept_speech_recovery.cpp"
