#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

// One recognised word; times in milliseconds from the start of its utterance (or, once a turn
// carries it, of the stream).
struct RecognizedWord
{
    QString text; // lower case, without punctuation
    qint64 startMs = 0;
    qint64 endMs = 0;
    std::optional<double> confidence; // known only once the utterance has ended
};

// What an utterance was recognised as once it has ended.
struct RecognizedUtterance
{
    QList<RecognizedWord> words;
    QString formatted; // the words written as a sentence
    std::optional<double> confidence;
};

// Turns the audio of one utterance after another into words. One per stream, used on one
// thread at a time; samples are 16 kHz mono.
class SpeechRecognizer
{
public:
    virtual ~SpeechRecognizer() = default;

    virtual void startUtterance() = 0;
    virtual void process(const qint16 *samples, qsizetype count) = 0;
    // The words heard so far in the open utterance.
    virtual QList<RecognizedWord> partialWords() = 0;
    virtual RecognizedUtterance finishUtterance() = 0;
};

// Makes the recogniser of each stream, for the stream's company (empty for a user without one).
// create() may be called on any thread and may take a while (a recogniser may load its model);
// it throws std::runtime_error when it cannot.
class SpeechRecognizerFactory
{
public:
    virtual ~SpeechRecognizerFactory() = default;
    virtual std::unique_ptr<SpeechRecognizer> create(const QString &companyId) = 0;
};
