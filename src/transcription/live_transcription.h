#pragma once

#include "transcription/transcript_segment.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <chrono>
#include <optional>

// What the overlay needs of one meeting's running transcription: start and stop it, read the
// transcript so far and the segment being spoken, and see whether the transcription is
// connected. MeetingTranscriptionViewModel is the real one; tests put a scripted one in its place.
class LiveTranscription : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // How long a stop waits, at most, for audio kept through an outage to be sent and recognised.
    static constexpr std::chrono::seconds kKeptAudioWait{90};
    // How long keepOnDiskNow waits at most for the stream's thread to write its audio.
    static constexpr std::chrono::seconds kKeepOnDiskWait{2};

    // The finished segments, in the order they arrived.
    virtual const QList<TranscriptSegment> &transcript() const = 0;
    // The segment being spoken, if any.
    virtual const std::optional<TranscriptSegment> &currentSegment() const = 0;
    // "Disconnected", "Connecting", "Connected".
    virtual const QString &connectionStatus() const = 0;
    // A failed start or a lost connection, until the next start.
    virtual const std::optional<QString> &errorMessage() const = 0;

    // Audio kept through an outage still waits to be sent, or was sent and its last turns are not back.
    bool hasKeptAudio() const { return m_hasKeptAudio; }
    // A stop is under way that first sends the kept audio and waits for its turns.
    bool isFinishing() const { return m_isFinishing; }
    // How long that stop sends kept audio at most (what is not recognised then is kept on disk);
    // 0 when unknown.
    std::chrono::milliseconds finishingWithin() const { return m_finishingWithin; }
    // How much kept audio had to be dropped in this meeting (bytes of 16 kHz audio); 0 when none.
    qsizetype droppedAudioBytes() const { return m_droppedAudioBytes; }

    // Never fail: a failure shows in errorMessage. A stop sends the audio kept through an outage
    // for at most keptAudioWait first.
    virtual QCoro::Task<void> startTranscription() = 0;
    virtual QCoro::Task<void> stopTranscription(std::chrono::milliseconds keptAudioWait = kKeptAudioWait) = 0;
    // A quit's bound: a stop, under way or still to come, sends kept audio and awaits its last
    // turns for at most `wait` from now (what is not recognised then is kept on disk); a finishing
    // stop shows the shorter bound.
    virtual void shortenStop(std::chrono::milliseconds wait) = 0;
    // Writes the audio kept through an outage to the meeting's keep on disk at once (the next
    // start transcribes it), and with `unrecognisedToo` also what the stream has not recognised:
    // the desktop session ends. Synchronous: it runs where no event loop may run again, and waits
    // for the stream's own thread `bound` at most (kKeepOnDiskWait, or what a quit has left). (The
    // finished lines are on disk already, in the meeting's transcript journal.)
    virtual void keepOnDiskNow(bool unrecognisedToo, std::chrono::milliseconds bound) = 0;

    // A transcription that is not connected and says why: its start failed or its connection dropped.
    bool hasFailed() const
    {
        return errorMessage().has_value() && connectionStatus() != QLatin1String("Connected");
    }

Q_SIGNALS:
    void transcriptChanged();
    void currentSegmentChanged();
    void connectionStatusChanged(const QString &status);
    void errorMessageChanged();
    void hasKeptAudioChanged();
    void finishingChanged();
    void droppedAudioChanged();

protected:
    void setHasKeptAudio(bool hasKeptAudio)
    {
        if (m_hasKeptAudio == hasKeptAudio)
            return;
        m_hasKeptAudio = hasKeptAudio;
        Q_EMIT hasKeptAudioChanged();
    }
    void setFinishing(bool isFinishing, std::chrono::milliseconds within = std::chrono::milliseconds(0))
    {
        const std::chrono::milliseconds shown = isFinishing ? within : std::chrono::milliseconds(0);
        if (m_isFinishing == isFinishing && m_finishingWithin == shown)
            return;
        m_isFinishing = isFinishing;
        m_finishingWithin = shown;
        Q_EMIT finishingChanged();
    }
    void addDroppedAudio(qsizetype bytes)
    {
        m_droppedAudioBytes += bytes;
        Q_EMIT droppedAudioChanged();
    }

private:
    bool m_hasKeptAudio = false;
    bool m_isFinishing = false;
    std::chrono::milliseconds m_finishingWithin{0};
    qsizetype m_droppedAudioBytes = 0;
};
