#pragma once

#include "turn_tracker.h"

#include <QByteArray>
#include <QObject>

#include <memory>

class SpeechRecognizerFactory;

// The recognition of one stream, on a thread of its own: makes the stream's recogniser, takes
// its audio in order and reports turns. Lives in its thread; talks to the stream only by signals.
class StreamWorker : public QObject
{
    Q_OBJECT

public:
    StreamWorker(SpeechRecognizerFactory &recognizers, TurnTracker::Settings settings);

public Q_SLOTS:
    // Makes the recogniser: ready() or failed().
    void start();
    // Whole 16-bit samples, little-endian.
    void takeAudio(const QByteArray &pcm);
    // Ends the open turn and reports finished().
    void finish();

Q_SIGNALS:
    void ready();
    void failed();
    void turnUpdated(const TurnUpdate &update);
    void finished(qint64 samples);

private:
    void report(const QList<TurnUpdate> &updates);

    SpeechRecognizerFactory &m_recognizers;
    TurnTracker::Settings m_settings;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::unique_ptr<TurnTracker> m_tracker;
};

Q_DECLARE_METATYPE(TurnUpdate)
