#include "app/speech_kept_at_session_end.h"

#include "core/diagnostics.h"
#include "overlay/meeting_overlay_controller.h"
#include "transcription/live_transcription.h"

#include <QGuiApplication>
#include <QSessionManager>

#include <atomic>
#include <cstdlib>

namespace {

// The overlay of the running app, for the handler that exit() runs.
std::atomic<MeetingOverlayController *> runningOverlay{nullptr};

// Writes the speech of the running chain and of those still stopping (a meeting ending while its
// kept audio goes out) to their keeps, synchronously; `why` is printed when there is any chain.
void keepEveryChain(const MeetingOverlayController &overlay, bool unrecognisedToo, const QString &why)
{
    const QList<LiveTranscription *> transcriptions = overlay.transcriptionsHoldingSpeech();
    if (transcriptions.isEmpty())
        return;
    Diagnostics::print(why);
    for (LiveTranscription *transcription : transcriptions)
        transcription->keepOnDiskNow(unrecognisedToo);
}

} // namespace

SpeechKeptAtSessionEnd::SpeechKeptAtSessionEnd(MeetingOverlayController &overlay)
    : m_overlay(overlay)
{
    runningOverlay = &overlay;
    // Registered once a process, after Qt's own: it runs before they are torn down.
    static const bool registered = std::atexit(&SpeechKeptAtSessionEnd::keepAtExit) == 0;
    if (!registered)
        Diagnostics::print(
            QStringLiteral("⚠️ The speech kept through an outage cannot be saved when the display goes"));
    m_saveRequests =
        QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &overlay, [&overlay](QSessionManager &) {
            keepEveryChain(overlay, false,
                           QStringLiteral(
                               "ℹ️ The desktop session asks to save: keeping the meeting's kept speech on disk"));
        });
}

SpeechKeptAtSessionEnd::~SpeechKeptAtSessionEnd()
{
    QObject::disconnect(m_saveRequests);
    runningOverlay = nullptr;
}

void SpeechKeptAtSessionEnd::keepBeforeQuitting() const
{
    keepEveryChain(m_overlay, true,
                   QStringLiteral("⚠️ Quitting before the meeting's end has finished: keeping its speech on disk"));
}

void SpeechKeptAtSessionEnd::keepAtExit()
{
    MeetingOverlayController *overlay = runningOverlay.exchange(nullptr);
    if (!overlay)
        return;
    keepEveryChain(*overlay, true,
                   QStringLiteral("⚠️ Exiting during a meeting without its end: keeping its speech on disk"));
}
