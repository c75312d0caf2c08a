#include "transcription/turn_speakers.h"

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

// A part's words as a sentence of its own: it begins with a capital and ends with a mark (the
// turn's own, when it ends the formatted transcript).
QString sentence(const QStringList &words, bool endsTheTranscript)
{
    QString text = words.join(QLatin1Char(' '));
    if (text.isEmpty())
        return text;
    text[0] = text[0].toUpper();
    if (endsTheTranscript)
        return text;
    static const QRegularExpression kTrailingPause(QStringLiteral("[,;:\\-]+$"));
    text.remove(kTrailingPause);
    if (!text.isEmpty() && !QStringLiteral(".!?").contains(text.back()))
        text.append(QLatin1Char('.'));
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
    for (qsizetype i = 0; i < parts.size(); ++i)
        parts[i].text = sentence(partWords.at(i), fromTranscript && i + 1 == parts.size());
    return parts;
}

} // namespace TurnSpeakers
