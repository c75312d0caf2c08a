#pragma once

#include "speech/speech_recognizer.h"

#include <QStringList>

// Stands in for recognition where results must be known in advance: the n-th utterance of a
// stream "is" the n-th line of a script (starting again after the last). While an utterance
// goes on, its words appear one more every kMillisecondsPerWord of audio; at its end all of
// them, written as the line is.
class ScriptedRecognizer final : public SpeechRecognizer
{
public:
    static constexpr qint64 kMillisecondsPerWord = 300;

    // lines must not be empty.
    explicit ScriptedRecognizer(QStringList lines);

    void startUtterance() override;
    void process(const qint16 *samples, qsizetype count) override;
    QList<RecognizedWord> partialWords() override;
    RecognizedUtterance finishUtterance() override;

private:
    QList<RecognizedWord> words(qsizetype count, qint64 spanMs) const;
    qint64 durationMs() const;

    QStringList m_lines;
    qsizetype m_next = 0;
    QStringList m_words; // of the open utterance's line
    qint64 m_samples = 0;
};
