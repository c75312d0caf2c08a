#pragma once

#include <QDateTime>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

// One piece of live transcript: a partial or finished turn of the speech-to-text service,
// attributed to "You" (the user's microphone) or "Others" (everything else). Made whole by the
// streaming service and passed by value between threads; it lives in memory only.
struct TranscriptSegment
{
    QUuid id;              // new for every segment, also for the partial and final forms of one turn
    QString speaker;       // "You" or "Others"
    QString text;          // possibly empty
    bool isPartial = true; // always the opposite of endOfTurn
    bool isFormatted = false;
    QDateTime timestamp;   // when its first word was captured (when the app handled the turn, if unknown)
    qint64 turnOrder = 0;  // the service's number of the turn; 0 when it gave none
    std::optional<double> confidence;
    bool endOfTurn = false;

    // A finished, formatted line (one stored, or kept on disk).
    static TranscriptSegment finished(QUuid id, QString speaker, QString text, QDateTime timestamp)
    {
        TranscriptSegment line;
        line.id = id;
        line.speaker = std::move(speaker);
        line.text = std::move(text);
        line.timestamp = std::move(timestamp);
        line.isPartial = false;
        line.isFormatted = true;
        line.endOfTurn = true;
        return line;
    }

    friend bool operator==(const TranscriptSegment &, const TranscriptSegment &) = default;
};

Q_DECLARE_METATYPE(TranscriptSegment)
Q_DECLARE_METATYPE(std::optional<TranscriptSegment>)
