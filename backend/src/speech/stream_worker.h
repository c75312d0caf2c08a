#pragma once

#include "speech/turn_tracker.h"

#include <QByteArray>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>

class SpeechRecognizerFactory;

// The audio a session has handed to its worker that the worker has not recognised yet, and
// whether the worker should still bother: shared by the session's and the worker's threads.
struct StreamBacklog
{
    std::atomic<qint64> queuedBytes{0};
    std::atomic<bool> abandoned{false};
};

// The recognition of one stream, on a thread of its own: makes the stream's recogniser (for the
// stream's company, whose speech model it uses; empty for none), takes
// its audio in order and reports turns. Lives in its thread; talks to the stream only by signals
// and the backlog: audio that arrives once the stream is abandoned is dropped unrecognised. A
// failure of the recogniser (running out of memory included) ends this stream alone.
class StreamWorker : public QObject
{
    Q_OBJECT

public:
    StreamWorker(SpeechRecognizerFactory &recognizers, QString companyId, TurnTracker::Settings settings,
                 std::shared_ptr<StreamBacklog> backlog);

public Q_SLOTS:
    // Makes the recogniser: ready() or failed().
    void start();
    // Whole 16-bit samples, little-endian, counted in the backlog's queued bytes.
    void takeAudio(const QByteArray &pcm);
    // Ends the open turn and reports finished(), or failed().
    void finish();

Q_SIGNALS:
    void ready();
    void failed();
    void turnUpdated(const TurnUpdate &update);
    void finished(qint64 samples);

private:
    void report(const QList<TurnUpdate> &updates);
    // Runs a step of the recogniser; a failure stops recognising and reports failed().
    bool guarded(const std::function<void()> &step);

    SpeechRecognizerFactory &m_recognizers;
    QString m_companyId;
    TurnTracker::Settings m_settings;
    std::shared_ptr<StreamBacklog> m_backlog;
    std::unique_ptr<SpeechRecognizer> m_recognizer;
    std::unique_ptr<TurnTracker> m_tracker;
};

Q_DECLARE_METATYPE(TurnUpdate)
