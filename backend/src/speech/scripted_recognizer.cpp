/*
 * Replays a script instead of recognising: startUtterance takes the line at m_next and resets the
 * sample count, process only counts samples, and finishUtterance returns the whole line with
 * confidence 1, then moves m_next on, wrapping after the last line. Word times come from the audio
 * length alone.
 */
#include "speech/scripted_recognizer.h"

#include "speech/turn_text.h"

ScriptedRecognizer::ScriptedRecognizer(QStringList lines)
    : m_lines(std::move(lines))
{
}

void ScriptedRecognizer::startUtterance()
{
    m_words = TurnText::spokenWords(m_lines.at(m_next));
    m_samples = 0;
}

void ScriptedRecognizer::process(const qint16 *, qsizetype count)
{
    m_samples += count;
}

QList<RecognizedWord> ScriptedRecognizer::partialWords()
{
    // One word at once, one more every 300 ms: 700 ms of audio gives 1 + 2 = 3 words, spread over
    // 900 ms but cut to the 700 heard.
    const qsizetype shown = std::min<qsizetype>(m_words.size(), 1 + durationMs() / kMillisecondsPerWord);
    return words(shown, shown * kMillisecondsPerWord);
}

RecognizedUtterance ScriptedRecognizer::finishUtterance()
{
    RecognizedUtterance utterance;
    utterance.words = words(m_words.size(), durationMs());
    for (RecognizedWord &word : utterance.words)
        word.confidence = 1.0;
    utterance.formatted = TurnText::sentence(m_lines.at(m_next));
    utterance.confidence = 1.0;
    m_next = (m_next + 1) % m_lines.size();
    return utterance;
}

// The first count words of the line, spread evenly over spanMs (but not past the audio).
QList<RecognizedWord> ScriptedRecognizer::words(qsizetype count, qint64 spanMs) const
{
    QList<RecognizedWord> result;
    const qint64 span = std::min(spanMs, durationMs());
    for (qsizetype i = 0; i < count; ++i)
        result.append({m_words.at(i), span * i / count, span * (i + 1) / count, std::nullopt});
    return result;
}

qint64 ScriptedRecognizer::durationMs() const
{
    // At 16 kHz mono, 8000 samples are 500 ms.
    return m_samples * 1000 / 16000;
}
