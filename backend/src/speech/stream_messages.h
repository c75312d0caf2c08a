#pragma once

#include "speech/turn_tracker.h"

#include <QString>

// The text frames that the speech-to-text service sends, as compact JSON.
class StreamMessages
{
public:
    // {"type":"Begin","session_id":"…","expires_at":<ms since 1970>}
    static QString begin(const QString &sessionId, qint64 expiresAtMs);
    // {"type":"Turn","turn_order":…,"turn_is_formatted":…,"end_of_turn":…,"transcript":"…",
    //  "words":[{"text","start","end","word_is_final"[,"confidence"]}…][,"confidence":…]}
    // The formatted form of an ended turn carries its sentence as the transcript.
    static QString turn(const TurnUpdate &update, bool formatted);
    // {"type":"Termination","audio_duration_seconds":…}
    static QString termination(double audioDurationSeconds);
};
