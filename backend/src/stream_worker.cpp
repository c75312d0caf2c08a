/*
 * Runs one stream's recognition inside its worker thread. start() must come first and builds the
 * recogniser and the turn tracker; after it, takeAudio() feeds samples and finish() flushes the
 * open turn. If the recogniser could not be made, audio is ignored and finish() reports zero
 * samples.
 */
#include "stream_worker.h"

#include <QtEndian>

#include <cstdio>

StreamWorker::StreamWorker(SpeechRecognizerFactory &recognizers, TurnTracker::Settings settings)
    : m_recognizers(recognizers)
    , m_settings(settings)
{
}

void StreamWorker::start()
{
    try {
        m_recognizer = m_recognizers.create();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "Speech recogniser unavailable: %s\n", error.what());
        Q_EMIT failed();
        return;
    }
    m_tracker = std::make_unique<TurnTracker>(*m_recognizer, m_settings);
    Q_EMIT ready();
}

void StreamWorker::takeAudio(const QByteArray &pcm)
{
    if (!m_tracker)
        return;
    // An odd trailing byte is dropped: 5 bytes give 2 samples.
    QVector<qint16> samples(pcm.size() / 2);
    qFromLittleEndian<qint16>(pcm.constData(), samples.size(), samples.data());
    report(m_tracker->process(samples.constData(), samples.size()));
}

void StreamWorker::finish()
{
    if (m_tracker)
        report(m_tracker->finish());
    // Emitted even without a tracker, so the session always learns that the worker is done.
    Q_EMIT finished(m_tracker ? m_tracker->samplesProcessed() : 0);
}

void StreamWorker::report(const QList<TurnUpdate> &updates)
{
    for (const TurnUpdate &update : updates)
        Q_EMIT turnUpdated(update);
}
