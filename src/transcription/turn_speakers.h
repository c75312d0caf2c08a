#pragma once

#include "transcription/assembly_ai_streaming_message.h"

#include <QList>
#include <QString>

#include <optional>

class StreamAudioLog;

// The words of a finished turn heard in one speaker's audio, one after another.
struct SpeakerPart
{
    QString speaker;               // "You" or "Others"
    QString text;                  // a sentence of its own
    std::optional<qint64> startMs; // where its first word begins in the stream
};

// Splits a finished turn where the speaker of its words changes: the stream hears the two sides
// of a call mixed into one, so a sentence of the user that follows the other side's closely ends
// up in the same turn. Each word's speaker is the source of most of the sound in the later half of
// the stretch it was heard in (a word whose audio is no longer logged or holds no sound goes with the word before it,
// the first ones with the first word that has a speaker); each part takes its words from the formatted transcript when
// it has one word for each of the turn's words, from the words themselves otherwise, and reads as a sentence: a
// capital, and the mark its own words call for ("?" when they open a question, "." otherwise), or the one the
// service gave its last word where the service marked each sentence of the turn (a mark that only closes the whole
// turn judges the turn, not a part of it).
namespace TurnSpeakers {

// The turn's parts in order; one when a single speaker said it all, none when no word's audio is
// logged.
QList<SpeakerPart> split(const AssemblyAIStreamingMessage::Turn &turn, const StreamAudioLog &sentAudio);

} // namespace TurnSpeakers
