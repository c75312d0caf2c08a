/*
 * Runs one stream's recognition on the worker's thread. start makes the recogniser and a
 * TurnTracker over it, takeAudio decodes each chunk and feeds it, and finish closes the open turn;
 * every turn update leaves as a signal. Each recogniser call runs through guarded, which drops
 * both objects on an exception, so later audio is only counted off the backlog and finish reports
 * finished(0).
 */
#include "speech/stream_worker.h"

#include <QtEndian>

#include <cstdio>

StreamWorker::StreamWorker(SpeechRecognizerFactory &recognizers, QString companyId, TurnTracker::Settings settings,
                           std::shared_ptr<StreamBacklog> backlog)
    : m_recognizers(recognizers)
    , m_companyId(std::move(companyId))
    , m_settings(settings)
    , m_backlog(std::move(backlog))
{
}

bool StreamWorker::guarded(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Speech recogniser unavailable: %s\n", error.what());
    }
    // The tracker holds a reference to the recogniser, so it is destroyed first.
    m_tracker.reset();
    m_recognizer.reset();
    Q_EMIT failed();
    return false;
}

void StreamWorker::start()
{
    if (guarded([this] {
            m_recognizer = m_recognizers.create(m_companyId);
            m_tracker = std::make_unique<TurnTracker>(*m_recognizer, m_settings);
        }))
        Q_EMIT ready();
}

void StreamWorker::takeAudio(const QByteArray &pcm)
{
    if (m_tracker && !m_backlog->abandoned) {
        guarded([this, &pcm] {
            QVector<qint16> samples(pcm.size() / 2);
            qFromLittleEndian<qint16>(pcm.constData(), samples.size(), samples.data());
            report(m_tracker->process(samples.constData(), samples.size()));
        });
    }
    // Taken off even when the audio is dropped, so the backlog falls back to zero whatever
    // happened.
    m_backlog->queuedBytes -= pcm.size();
}

void StreamWorker::finish()
{
    if (m_tracker && !guarded([this] { report(m_tracker->finish()); }))
        return;
    Q_EMIT finished(m_tracker ? m_tracker->samplesProcessed() : 0);
}

void StreamWorker::report(const QList<TurnUpdate> &updates)
{
    for (const TurnUpdate &update : updates)
        Q_EMIT turnUpdated(update);
}
