#include "speech/stream_session.h"

#include "clock.h"
#include "speech/stream_messages.h"
#include "speech/stream_worker.h"
#include "speech/voice_activity_detector.h"
#include "wire/wire_format.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QWebSocket>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace {

constexpr qint64 kBytesPerMs = TurnTracker::kSampleRate * 2 / 1000;

// Whether the audio holds nothing the voice detector could take for speech: every 10 ms of it
// (whole 16-bit samples) at or below the lowest level of speech. Only a waiting stream, which has
// no recogniser to hear words, is judged so.
bool isSilence(const QByteArray &audio)
{
    constexpr qsizetype kFrameSamples = TurnTracker::kFrameSamples;
    std::array<qint16, kFrameSamples> frame{};
    const qsizetype samples = audio.size() / 2;
    for (qsizetype first = 0; first < samples; first += kFrameSamples) {
        const qsizetype count = std::min(kFrameSamples, samples - first);
        for (qsizetype index = 0; index < count; ++index)
            frame[index] = qFromLittleEndian<qint16>(audio.constData() + 2 * (first + index));
        if (VoiceActivityDetector::level(frame.data(), count) > VoiceActivityDetector::kMinimumSpeechLevel)
            return false;
    }
    return true;
}

} // namespace

QString StreamSession::serverFullReason()
{
    return QStringLiteral("Too many streams open on the server; try again later");
}

StreamSession::StreamSession(QWebSocket *socket, const Settings &settings, SpeechRecognizerFactory &recognizers,
                             QThread *thread, const Clock &clock, QObject *parent)
    : QObject(parent)
    , m_socket(socket)
    , m_settings(settings)
    , m_recognizers(recognizers)
    , m_clock(clock)
    , m_sessionId(WireFormat::newId())
    , m_lastActivity(clock.now())
    , m_backlog(std::make_shared<StreamBacklog>())
    , m_pace(settings.audioPace)
    , m_thread(thread)
    , m_waiting(settings.waitForSlot)
{
    m_socket->setParent(this);
    m_socket->setMaxAllowedIncomingMessageSize(kMaximumFrameBytes);
    connect(m_socket, &QWebSocket::binaryMessageReceived, this, &StreamSession::onBinaryMessage);
    connect(m_socket, &QWebSocket::textMessageReceived, this, &StreamSession::onTextMessage);
    connect(m_socket, &QWebSocket::disconnected, this, [this] {
        m_state = State::Closed;
        stopWorker();
        Q_EMIT ended();
    });
    if (m_waiting)
        begin();
    else
        startRecognition();
}

void StreamSession::startRecognition()
{
    m_worker = new StreamWorker(
        m_recognizers, m_settings.companyId,
        {m_settings.query.minEndOfTurnSilenceWhenConfident, !m_settings.query.disablePartialTranscripts}, m_backlog);
    m_worker->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_worker, &StreamWorker::start);
    connect(m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    // Deleting a thread waits for the end of its run, and the worker's destruction is part of it:
    // a recogniser ending the utterance it was hearing takes seconds on a busy machine, which the
    // server's thread, serving every other stream, must not wait for. The thread goes once the
    // worker has.
    connect(m_worker, &QObject::destroyed, m_thread, &QObject::deleteLater);
    connect(m_worker, &StreamWorker::ready, this, &StreamSession::onReady);
    connect(m_worker, &StreamWorker::failed, this,
            [this] { close(kRecognizerUnavailable, QStringLiteral("Speech recogniser unavailable")); });
    connect(m_worker, &StreamWorker::turnUpdated, this, &StreamSession::onTurnUpdated);
    connect(m_worker, &StreamWorker::finished, this, &StreamSession::onFinished);
    m_thread->start();
}

StreamSession::~StreamSession()
{
    stopWorker();
}

void StreamSession::checkTime(const QDateTime &now, qint64 idleTimeoutMs)
{
    if (m_state != State::Starting && m_state != State::Streaming)
        return;
    if (now >= m_settings.expiresAt)
        finish({kSessionExpired, QStringLiteral("Session expired"), false});
    else if (m_state == State::Streaming && m_lastActivity.msecsTo(now) >= idleTimeoutMs)
        finish({kSessionIdle, QStringLiteral("No audio within the idle time-out"), false});
}

void StreamSession::takeSlot()
{
    if (!m_waiting || m_state != State::Streaming)
        return;
    m_waiting = false;
    m_slotTaken = m_clock.now();
    m_lastWords = m_slotTaken; // its recogniser starts hearing now
    startRecognition();
    for (const QByteArray &audio : std::as_const(m_keptAudio))
        QMetaObject::invokeMethod(m_worker, "takeAudio", Qt::QueuedConnection, Q_ARG(QByteArray, audio));
    m_keptAudio.clear();
}

void StreamSession::giveUpWaiting()
{
    std::fprintf(stderr, "A speech-to-text stream that waited for a slot gave up: none came free in time\n");
    close(kServerBusy, QStringLiteral("No stream came free in time; try again later"));
    Q_EMIT waitedInVain();
}

void StreamSession::end(QWebSocketProtocol::CloseCode code, const QString &reason)
{
    if (m_state == State::Starting || m_state == State::Streaming)
        finish({code, reason, false});
}

std::optional<QDateTime> StreamSession::silentSince() const
{
    if (m_state != State::Streaming)
        return std::nullopt;
    return m_lastWords;
}

std::optional<QDateTime> StreamSession::heldSince() const
{
    if (m_state != State::Streaming || m_waiting)
        return std::nullopt;
    return m_slotTaken;
}

void StreamSession::giveWay(QWebSocketProtocol::CloseCode code, const QString &reason)
{
    std::fprintf(stderr, "A speech-to-text stream gave way to another: %s\n", qPrintable(reason));
    close(code, reason);
}

// Audio before "Begin" is dropped, as is anything after the end was asked for.
void StreamSession::onBinaryMessage(const QByteArray &frame)
{
    m_lastActivity = m_clock.now();
    if (m_state != State::Streaming)
        return;
    if (frame.size() % 2 != 0) {
        finish({kInvalidAudio, QStringLiteral("Audio frame is not whole 16-bit samples"), false});
        return;
    }
    const bool paced = m_pace.admit(frame.size() / kBytesPerMs, m_sinceBegin.elapsed());
    const bool fits = m_backlog->queuedBytes + frame.size() <= m_settings.maxQueuedAudioMs * kBytesPerMs;
    if (paced && !fits && m_waiting) { // it waited as long as its audio could
        giveUpWaiting();
        return;
    }
    if (!paced || !fits) {
        std::fprintf(stderr, "A speech-to-text client sent audio far faster than real time; its stream is closed\n");
        close(kOutpaced, QStringLiteral("Audio arrives faster than it can be recognised"));
        return;
    }
    m_backlog->queuedBytes += frame.size();
    if (!m_waiting) {
        QMetaObject::invokeMethod(m_worker, "takeAudio", Qt::QueuedConnection, Q_ARG(QByteArray, frame));
        return;
    }
    m_keptAudio.append(frame);
    if (!isSilence(frame))
        Q_EMIT soundHeard(); // may take it a slot
    if (m_waiting && m_settings.waitOnlyForAudioMs > 0
        && m_backlog->queuedBytes >= m_settings.waitOnlyForAudioMs * kBytesPerMs)
        close(kServerBusy, serverFullReason());
}

// Only audio keeps a session from its idle time-out: a message does not.
void StreamSession::onTextMessage(const QString &text)
{
    if (m_state != State::Starting && m_state != State::Streaming)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8());
    if (!document.isObject()) {
        finish({kInvalidMessage, QStringLiteral("Text frame is not a JSON object"), false});
        return;
    }
    if (document.object().value(QLatin1String("type")) == QLatin1String("Terminate"))
        finish({QWebSocketProtocol::CloseCodeNormal, {}, true});
}

// A waiting session began at once.
void StreamSession::onReady()
{
    if (m_state == State::Starting)
        begin();
}

void StreamSession::begin()
{
    m_state = State::Streaming;
    m_sinceBegin.start();
    m_lastActivity = m_clock.now(); // the idle time-out runs from "Begin"
    m_lastWords = m_lastActivity;
    m_slotTaken = m_lastActivity;
    m_socket->sendTextMessage(StreamMessages::begin(m_sessionId, m_settings.expiresAt.toMSecsSinceEpoch()));
}

void StreamSession::onTurnUpdated(const TurnUpdate &update)
{
    if (m_state == State::Closed)
        return;
    if (!update.words.isEmpty())
        m_lastWords = m_clock.now();
    if (!update.endOfTurn && m_settings.query.disablePartialTranscripts)
        return;
    m_socket->sendTextMessage(StreamMessages::turn(update, false));
    if (update.endOfTurn && m_settings.query.formatTurns)
        m_socket->sendTextMessage(StreamMessages::turn(update, true));
}

void StreamSession::onFinished(qint64 samples)
{
    if (m_state != State::Finishing)
        return;
    if (m_ending.terminated)
        m_socket->sendTextMessage(StreamMessages::termination(double(samples) / TurnTracker::kSampleRate));
    close(m_ending.code, m_ending.reason);
}

// The worker ends the open turn after the audio it has been given, then reports finished(); a
// waiting session has recognised nothing.
void StreamSession::finish(Ending ending)
{
    m_state = State::Finishing;
    m_ending = std::move(ending);
    if (m_worker)
        QMetaObject::invokeMethod(m_worker, "finish", Qt::QueuedConnection);
    else
        onFinished(0);
}

void StreamSession::close(QWebSocketProtocol::CloseCode code, const QString &reason)
{
    m_state = State::Closed;
    stopWorker();
    m_socket->close(code, reason);
}

void StreamSession::stopWorker()
{
    m_backlog->abandoned = true;
    if (m_thread && !m_worker)
        m_thread->deleteLater();
    else if (m_thread)
        m_thread->quit();
}
