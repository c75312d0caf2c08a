/*
 * Turns a session coordinator's signals into observable GUI state. Connection states become status
 * text, and the current and finished segments are stored and re-emitted. Errors and the kept-audio
 * flag are forwarded, and each finished segment updates the optional sink and may print a
 * throttled size summary to the log. Start and stop are coroutines that check, after their await,
 * whether the view model still exists before touching it. A process-wide registry guarded by a
 * mutex records each live instance, so the instances can be counted.
 */
#include "transcription/meeting_transcription_view_model.h"

#include "core/diagnostics.h"
#include "core/failure_description.h"
#include "platform/clock/clock.h"
#include "session/live_transcript_sink.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QUuid>

namespace {

// The view models alive, with the time each registered.
struct InstanceRegistry
{
    QMutex lock;
    QHash<QString, QDateTime> instances;
};

InstanceRegistry &registry()
{
    // A function-local static is initialised once, on first use, and that initialisation is
    // thread-safe under C++11.
    static InstanceRegistry instance;
    return instance;
}

} // namespace

// Precondition: the coordinator and the clock are non-null, since both are dereferenced here. The
// members are declared in the order initialised, so m_coordinator is already set when statusText
// reads its state.
MeetingTranscriptionViewModel::MeetingTranscriptionViewModel(
    std::unique_ptr<TranscriptionSessionCoordinator> coordinator, std::shared_ptr<LiveTranscriptSink> sink,
    std::shared_ptr<const Clock> clock, QObject *parent)
    : LiveTranscription(parent)
    , m_coordinator(std::move(coordinator))
    , m_sink(std::move(sink))
    , m_clock(std::move(clock))
    , m_connectionStatus(statusText(m_coordinator->connectionState()))
    , m_instanceId(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper())
{
    {
        QMutexLocker locker(&registry().lock);
        // The clock's time is stored with the identifier; this file reads only the count of
        // entries.
        registry().instances.insert(m_instanceId, m_clock->now());
    }
    // With this as the context object, Qt disconnects these lambdas when the view model is
    // destroyed, so they do not run on a dead object.
    connect(m_coordinator.get(), &TranscriptionSessionCoordinator::connectionStateChanged, this,
            [this](TranscriptionConnectionState state) {
                m_connectionStatus = statusText(state);
                Q_EMIT connectionStatusChanged(m_connectionStatus);
            });
    connect(m_coordinator.get(), &TranscriptionSessionCoordinator::currentSegmentChanged, this,
            [this](const std::optional<TranscriptSegment> &segment) {
                m_currentSegment = segment;
                Q_EMIT currentSegmentChanged();
            });
    connect(m_coordinator.get(), &TranscriptionSessionCoordinator::finalSegmentPublished, this,
            &MeetingTranscriptionViewModel::handleFinalSegment);
    connect(m_coordinator.get(), &TranscriptionSessionCoordinator::errorOccurred, this,
            [this](const QString &description) { setErrorMessage(description); });
    // The flag goes both to the view's property and, when there is one, to the sink.
    connect(m_coordinator.get(), &TranscriptionSessionCoordinator::hasKeptAudioChanged, this, [this](bool held) {
        setHasKeptAudio(held);
        if (m_sink)
            m_sink->holdKeptAudio(held);
    });
    connect(m_coordinator.get(), &TranscriptionSessionCoordinator::audioDropped, this,
            &MeetingTranscriptionViewModel::addDroppedAudio);
}

MeetingTranscriptionViewModel::~MeetingTranscriptionViewModel()
{
    QMutexLocker locker(&registry().lock);
    registry().instances.remove(m_instanceId);
}

int MeetingTranscriptionViewModel::livingInstanceCount()
{
    QMutexLocker locker(&registry().lock);
    return int(registry().instances.size());
}

QString MeetingTranscriptionViewModel::statusText(TranscriptionConnectionState state)
{
    switch (state) {
    case TranscriptionConnectionState::disconnected:
        return QStringLiteral("Disconnected");
    case TranscriptionConnectionState::connecting:
        return QStringLiteral("Connecting");
    case TranscriptionConnectionState::connected:
        return QStringLiteral("Connected");
    }
    // Reached only for a value outside the three enumerators; yields an empty string.
    return {};
}

QCoro::Task<void> MeetingTranscriptionViewModel::startTranscription()
{
    // An earlier error is cleared before the attempt, so it does not stay shown over a new start.
    setErrorMessage(std::nullopt);
    // The QPointer goes null if the view model is deleted while suspended at the await below.
    QPointer<MeetingTranscriptionViewModel> self(this);
    std::exception_ptr failure;
    // The exception is captured rather than handled in place, so the liveness check runs first on
    // both paths.
    try {
        co_await m_coordinator->startSession();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (!failure) {
        // A start without a connection records as in an outage: its error stays shown.
        setRecording(true);
        co_return;
    }
    const QString description = describeFailure(failure);
    Diagnostics::print(QStringLiteral("🔴 MeetingTranscriptionViewModel startTranscription error: ") + description);
    setErrorMessage(description);
    // A failed start also clears recording that an earlier start may have set.
    setRecording(false);
}

// Keeps the earliest bound ever asked for: at time t, a wait of 3 s sets t+3 s; a later call at
// t+1 s with 5 s gives t+6 s and is ignored. The finishing indicator is shortened if it promised
// longer, and the coordinator is told as well.
void MeetingTranscriptionViewModel::shortenStop(std::chrono::milliseconds wait)
{
    const QDateTime bound = m_clock->now().addMSecs(wait.count());
    if (!m_stopBound.isValid() || bound < m_stopBound)
        m_stopBound = bound;
    if (isFinishing() && finishingWithin() > wait)
        setFinishing(true, wait);
    m_coordinator->shortenStop(wait);
}

// The coordinator reports whether the stream's thread finished within the bound; a miss is only
// logged, the bound shown in seconds (1500 ms prints 1.5).
void MeetingTranscriptionViewModel::keepOnDiskNow(bool unrecognisedToo, std::chrono::milliseconds bound)
{
    if (!m_coordinator->keepOnDiskNow(unrecognisedToo, bound))
        Diagnostics::print(QStringLiteral("⚠️ The stream's thread did not keep its audio on disk within %1 s")
                               .arg(double(bound.count()) / 1000.0));
}

QCoro::Task<void> MeetingTranscriptionViewModel::stopTranscription(std::chrono::milliseconds keptAudioWait)
{
    // Recording is switched off at once, before the stream has finished.
    setRecording(false);
    // The wait is cut to the time left until the quit's bound, never below zero: with the bound 2
    // s away and 10 s asked, it waits 2 s; with the bound passed, it waits 0.
    if (m_stopBound.isValid())
        keptAudioWait = std::min(keptAudioWait,
                                 std::chrono::milliseconds(std::max<qint64>(0, m_clock->now().msecsTo(m_stopBound))));
    // The finishing indicator shows only when kept audio is held and there is time to wait for it.
    setFinishing(hasKeptAudio() && keptAudioWait.count() > 0, keptAudioWait);
    QPointer<MeetingTranscriptionViewModel> self(this);
    co_await m_coordinator->stopSession(keptAudioWait);
    if (!self)
        co_return;
    setFinishing(false);
    Diagnostics::print(QStringLiteral("🎬 Transcription recording stopped"));
}

void MeetingTranscriptionViewModel::handleFinalSegment(const TranscriptSegment &segment)
{
    // The whole transcript, not only the new segment, goes to the sink on every finished segment.
    m_transcript.append(segment);
    Q_EMIT transcriptChanged();
    if (m_sink)
        m_sink->updateTranscript(m_transcript);
    printTranscriptIfNeeded();
}

void MeetingTranscriptionViewModel::printTranscriptIfNeeded()
{
    const QDateTime now = m_clock->now();
    // At most one summary per kTranscriptPrintInterval: with 5 s, a segment 3 s after the last
    // print prints nothing and one 6 s after prints. The first call prints because no time is
    // stored yet.
    if (m_lastTranscriptPrintTime
        && m_lastTranscriptPrintTime->msecsTo(now) < std::chrono::milliseconds(kTranscriptPrintInterval).count())
        return;
    // The meeting's words stay out of the log: only how much there is.
    qsizetype characters = 0;
    for (const TranscriptSegment &segment : std::as_const(m_transcript))
        characters += segment.text.size();
    const QString rule(32, QLatin1Char('-'));
    Diagnostics::print(rule);
    Diagnostics::print(QStringLiteral("Transcript: %1 segments, %2 characters").arg(m_transcript.size()).arg(characters));
    if (m_currentSegment)
        Diagnostics::print(QStringLiteral("Current segment: %1 characters").arg(m_currentSegment->text.size()));
    Diagnostics::print(rule);
    m_lastTranscriptPrintTime = now;
}

void MeetingTranscriptionViewModel::setRecording(bool isRecording)
{
    // Emits only on a real change, so repeated sets do not notify the view again.
    if (m_isRecording == isRecording)
        return;
    m_isRecording = isRecording;
    Q_EMIT isRecordingChanged(isRecording);
}

void MeetingTranscriptionViewModel::setErrorMessage(std::optional<QString> message)
{
    // Same change check as setRecording; a nullopt message clears the error.
    if (m_errorMessage == message)
        return;
    m_errorMessage = std::move(message);
    Q_EMIT errorMessageChanged();
}

#include "moc_meeting_transcription_view_model.cpp"
