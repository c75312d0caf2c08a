#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <variant>

// One message received from the speech-to-text stream. Reading never fails: a member that is
// missing, null or of the wrong kind takes its default, and a message whose "type" is missing,
// not a string or none of "Begin", "Turn", "Termination" (compared exactly) is Unknown.
namespace AssemblyAIStreamingMessage {

// The service has opened a transcription session.
struct Begin
{
    QString sessionId;                // "session_id"
    std::optional<qint64> expiresAt;  // "expires_at", milliseconds since 1970-01-01 UTC

    friend bool operator==(const Begin &, const Begin &) = default;
};

// One of a turn's "words".
struct Word
{
    QString text;                   // "text"
    std::optional<qint64> startMs;  // "start": ms from the stream's start
    std::optional<qint64> endMs;    // "end"

    friend bool operator==(const Word &, const Word &) = default;
};

// A partial or finished piece of transcript.
struct Turn
{
    QString transcript;                 // "transcript"
    std::optional<qint64> turnOrder;    // "turn_order", a whole number
    std::optional<double> confidence;   // "confidence"
    bool isFormatted = false;           // "turn_is_formatted"
    bool endOfTurn = false;             // "end_of_turn"
    std::optional<qint64> wordsStartMs; // "start" of the first of "words": ms from the stream's start
    std::optional<qint64> wordsEndMs;   // "end" of the last of "words"
    QList<Word> words;                  // "words", in order; one that is not an object has no text or times

    friend bool operator==(const Turn &, const Turn &) = default;
};

// The service has ended the session.
struct Termination
{
    std::optional<double> audioDurationSeconds; // "audio_duration_seconds"

    friend bool operator==(const Termination &, const Termination &) = default;
};

// Any other message, kept whole.
struct Unknown
{
    QJsonObject object;

    friend bool operator==(const Unknown &, const Unknown &) = default;
};

using Message = std::variant<Begin, Turn, Termination, Unknown>;

Message parse(const QJsonObject &object);

// The text of one received frame as a JSON object; none when it is not valid JSON or not an object.
std::optional<QJsonObject> decodeFrame(const QString &text);

} // namespace AssemblyAIStreamingMessage
