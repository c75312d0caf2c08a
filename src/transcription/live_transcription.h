#pragma once

#include "transcription/transcript_segment.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// What the overlay needs of one meeting's running transcription: start and stop it, read the
// transcript so far and the segment being spoken, and see whether the transcription is
// connected. MeetingTranscriptionViewModel is the real one; tests put a scripted one in its place.
class LiveTranscription : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The finished segments, in the order they arrived.
    virtual const QList<TranscriptSegment> &transcript() const = 0;
    // The segment being spoken, if any.
    virtual const std::optional<TranscriptSegment> &currentSegment() const = 0;
    // "Disconnected", "Connecting", "Connected".
    virtual const QString &connectionStatus() const = 0;
    // A failed start or a lost connection, until the next start.
    virtual const std::optional<QString> &errorMessage() const = 0;

    // Never fail: a failure shows in errorMessage.
    virtual QCoro::Task<void> startTranscription() = 0;
    virtual QCoro::Task<void> stopTranscription() = 0;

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
};
