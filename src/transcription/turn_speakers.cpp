#include "transcription/turn_speakers.h"

#include "core/language/question_start.h"
#include "transcription/audio_source_tracker.h"
#include "transcription/stream_audio_log.h"

#include <QRegularExpression>

#include <algorithm>

namespace TurnSpeakers {
namespace {

// The speaker of each word; none where its audio is not logged or holds no sound (a word heard in a
// pause, its reported start early, is no sign of a new speaker: it goes with the words around it).
QList<std::optional<QString>> wordSpeakers(const QList<AssemblyAIStreamingMessage::Word> &words,
                                           const StreamAudioLog &sentAudio)
{
    QList<std::optional<QString>> speakers;
    speakers.reserve(words.size());
    for (const AssemblyAIStreamingMessage::Word &word : words) {
        // A word's reported start reaches back into what came before it (a pause, the fading end
        // of the other side's last word): its own sound is its later half.
        std::optional<AudioSource> source;
        if (word.startMs) {
            const qint64 end = std::max(*word.startMs, word.endMs.value_or(*word.startMs));
            source = sentAudio.sourceOf((*word.startMs + end) / 2, end, StreamAudioLog::Evidence::soundOnly);
        }
        speakers.append(source ? std::optional(AudioSourceTracker::label(*source)) : std::nullopt);
    }
    return speakers;
}

// The words as the recogniser writes them, lower case without punctuation (apostrophes inside
// words stay): what the question rule reads.
QStringList spokenWords(const QStringList &words)
{
    static const QRegularExpression kNotWordChars(QStringLiteral("[^\\w']+"));
    QStringList spoken;
    for (const QString &word : words) {
        const QString bare = word.toLower().remove(kNotWordChars);
        if (!bare.isEmpty())
            spoken.append(bare);
    }
    return spoken;
}

bool endsWithMark(const QString &text)
{
    return !text.isEmpty() && QStringLiteral(".!?").contains(text.back());
}

// Whether the service marked sentences inside the turn (a mark after a word before its last): its
// marks are then each sentence's own. A turn marked only at its end was judged as one sentence,
// so that mark is none of its parts' own.
bool marksSentencesInside(const QStringList &tokens)
{
    return std::any_of(tokens.cbegin(), tokens.cend() - std::min<qsizetype>(1, tokens.size()), endsWithMark);
}

// A part's words as a sentence of its own: it begins with a capital and ends with a mark, the one
// the service gave its last word where the service marked each sentence, else the one its own
// words call for: "?" when they open a question, "." otherwise.
QString sentence(const QStringList &words, bool keepsItsMark)
{
    QString text = words.join(QLatin1Char(' '));
    if (text.isEmpty())
        return text;
    text[0] = text[0].toUpper();
    if (keepsItsMark && endsWithMark(text))
        return text;
    static const QRegularExpression kClosingMarks(QStringLiteral("[,;:\\-.!?]+$"));
    text.remove(kClosingMarks);
    if (text.isEmpty())
        return text;
    text.append(QuestionStart::opens(spokenWords(words)) ? QLatin1Char('?') : QLatin1Char('.'));
    return text;
}

} // namespace

QList<SpeakerPart> split(const AssemblyAIStreamingMessage::Turn &turn, const StreamAudioLog &sentAudio)
{
    const QList<std::optional<QString>> speakers = wordSpeakers(turn.words, sentAudio);
    const auto firstKnown = std::find_if(speakers.cbegin(), speakers.cend(),
                                         [](const std::optional<QString> &speaker) { return speaker.has_value(); });
    if (firstKnown == speakers.cend())
        return {};
    static const QRegularExpression kSpace(QStringLiteral("\\s+"));
    const QStringList tokens = turn.transcript.split(kSpace, Qt::SkipEmptyParts);
    const bool fromTranscript = tokens.size() == turn.words.size();

    QList<SpeakerPart> parts;
    QList<QStringList> partWords;
    QString speaker = **firstKnown;
    for (qsizetype i = 0; i < turn.words.size(); ++i) {
        speaker = speakers.at(i).value_or(speaker);
        if (parts.isEmpty() || parts.last().speaker != speaker) {
            parts.append(SpeakerPart{speaker, QString(), std::nullopt});
            partWords.append(QStringList());
        }
        if (!parts.last().startMs)
            parts.last().startMs = turn.words.at(i).startMs;
        partWords.last().append(fromTranscript ? tokens.at(i) : turn.words.at(i).text);
    }
    const bool keepsMarks = fromTranscript && marksSentencesInside(tokens);
    for (qsizetype i = 0; i < parts.size(); ++i)
        parts[i].text = sentence(partWords.at(i), keepsMarks);
    return parts;
}

} // namespace TurnSpeakers
