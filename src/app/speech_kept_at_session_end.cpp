#include "app/speech_kept_at_session_end.h"

#include "core/diagnostics.h"
#include "session/meeting_transcriptions.h"
#include "transcription/live_transcription.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QSessionManager>

#include <atomic>
#include <cstdlib>

namespace {

// The chains of the running app, for the handler that exit() runs.
std::atomic<MeetingTranscriptions *> runningTranscriptions{nullptr};

// Writes the speech of the running chain and of those still stopping (a meeting ending while its
// kept audio goes out) to their keeps, synchronously, all of them by `until`; `why` is printed
// when there is any chain.
void keepEveryChain(const MeetingTranscriptions &chains, bool unrecognisedToo, const QString &why, QDeadlineTimer until)
{
    const QList<LiveTranscription *> transcriptions = chains.holdingSpeech();
    if (transcriptions.isEmpty())
        return;
    Diagnostics::print(why);
    for (LiveTranscription *transcription : transcriptions)
        transcription->keepOnDiskNow(unrecognisedToo, std::chrono::milliseconds(until.remainingTime()));
}

QDeadlineTimer keepOnDiskBound()
{
    return QDeadlineTimer(LiveTranscription::kKeepOnDiskWait, Qt::PreciseTimer);
}

} // namespace

SpeechKeptAtSessionEnd::SpeechKeptAtSessionEnd(MeetingTranscriptions &transcriptions)
    : m_transcriptions(transcriptions)
{
    runningTranscriptions = &transcriptions;
    // Registered once a process, after Qt's own: it runs before they are torn down.
    static const bool registered = std::atexit(&SpeechKeptAtSessionEnd::keepAtExit) == 0;
    if (!registered)
        Diagnostics::print(
            QStringLiteral("⚠️ The speech kept through an outage cannot be saved when the display goes"));
    m_saveRequests = QObject::connect(
        qGuiApp, &QGuiApplication::commitDataRequest, &transcriptions, [&transcriptions](QSessionManager &) {
            keepEveryChain(
                transcriptions, false,
                QStringLiteral("ℹ️ The desktop session asks to save: keeping the meeting's kept speech on disk"),
                keepOnDiskBound());
        });
}

SpeechKeptAtSessionEnd::~SpeechKeptAtSessionEnd()
{
    QObject::disconnect(m_saveRequests);
    runningTranscriptions = nullptr;
}

void SpeechKeptAtSessionEnd::keepBeforeQuitting(QDeadlineTimer until) const
{
    keepEveryChain(m_transcriptions, true,
                   QStringLiteral("⚠️ Quitting before the meeting's end has finished: keeping its speech on disk"),
                   until);
}

void SpeechKeptAtSessionEnd::keepAtExit()
{
    MeetingTranscriptions *transcriptions = runningTranscriptions.exchange(nullptr);
    if (!transcriptions)
        return;
    keepEveryChain(*transcriptions, true,
                   QStringLiteral("⚠️ Exiting during a meeting without its end: keeping its speech on disk"),
                   keepOnDiskBound());
}
