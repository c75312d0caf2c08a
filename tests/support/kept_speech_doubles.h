#pragma once

#include "session/kept_speech_recovery.h"

// A transcription of kept audio that hears one sentence of the customer's at `said`, whatever
// the audio holds.
inline KeptSpeechRecovery::Transcribe hearingOneSentence(QDateTime said)
{
    return [said](KeptAudioReader) -> QCoro::Task<std::optional<QList<TranscriptSegment>>> {
        TranscriptSegment line;
        line.speaker = QStringLiteral("Others");
        line.text = QStringLiteral("Send the proposal by Friday.");
        line.timestamp = said;
        line.isPartial = false;
        line.isFormatted = true;
        line.endOfTurn = true;
        co_return QList<TranscriptSegment>{line};
    };
}
