#include "session/meeting_transcriptions.h"

#include "core/tasks.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

MeetingTranscriptions::MeetingTranscriptions(Factory makeTranscription, QObject *parent)
    : QObject(parent)
    , m_makeTranscription(std::move(makeTranscription))
{
}

MeetingTranscriptions::~MeetingTranscriptions() = default;

QList<LiveTranscription *> MeetingTranscriptions::holdingSpeech() const
{
    QList<LiveTranscription *> transcriptions = m_stopping;
    if (m_running)
        transcriptions.append(m_running.get());
    return transcriptions;
}

void MeetingTranscriptions::startIfNone(std::shared_ptr<MeetingSession> session)
{
    if (!m_running)
        build(std::move(session));
}

void MeetingTranscriptions::replace()
{
    build(m_runningSession);
}

void MeetingTranscriptions::build(std::shared_ptr<MeetingSession> session)
{
    // The old chain stops detached: the task keeps it until it has stopped.
    if (m_running)
        Tasks::launch(QStringLiteral("Transcription stop"),
                      stop(std::move(m_running), LiveTranscription::kKeptAudioWait));
    m_running = m_makeTranscription(session);
    m_runningSession = std::move(session);
    Q_EMIT runningChanged();
    Tasks::launch(QStringLiteral("Transcription start"), start());
}

QCoro::Task<void> MeetingTranscriptions::start()
{
    LiveTranscription *transcription = m_running.get();
    QPointer<MeetingTranscriptions> self(this);
    m_starting.insert(transcription);
    // Never fails: a failure shows in the transcription's error (and in the pill's mark). The
    // transcription lives until its start has finished: its stop waits for that.
    co_await transcription->startTranscription();
    if (!self)
        co_return;
    m_starting.remove(transcription);
    Q_EMIT startFinished();
}

QCoro::Task<void> MeetingTranscriptions::stopRunning(std::chrono::milliseconds keptAudioWait)
{
    if (!m_running)
        co_return;
    std::unique_ptr<LiveTranscription> transcription = std::move(m_running);
    m_runningSession.reset();
    Q_EMIT runningChanged();
    Q_EMIT stopping(transcription.get(), keptAudioWait);
    co_await stop(std::move(transcription), keptAudioWait);
}

void MeetingTranscriptions::shortenStops(std::chrono::milliseconds keptAudioWait)
{
    for (LiveTranscription *transcription : std::as_const(m_stopping))
        transcription->shortenStop(keptAudioWait);
}

QCoro::Task<void> MeetingTranscriptions::stop(std::unique_ptr<LiveTranscription> transcription,
                                              std::chrono::milliseconds keptAudioWait)
{
    QPointer<MeetingTranscriptions> self(this);
    m_stopping.append(transcription.get());
    // A start still under way would start the capture after the stop: let it finish first.
    while (self && m_starting.contains(transcription.get()))
        co_await qCoro(this, &MeetingTranscriptions::startFinished);
    co_await transcription->stopTranscription(keptAudioWait);
    if (!self)
        co_return;
    m_stopping.removeOne(transcription.get());
    Q_EMIT stopped(transcription.get());
}

#include "moc_meeting_transcriptions.cpp"
