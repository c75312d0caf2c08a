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

} // namespace

SpeechKeptAtSessionEnd::SpeechKeptAtSessionEnd(MeetingOverlayController &overlay)
{
    runningOverlay = &overlay;
    // Registered once a process, after Qt's own: it runs before they are torn down.
    static const bool registered = std::atexit(&SpeechKeptAtSessionEnd::keepAtExit) == 0;
    if (!registered)
        Diagnostics::print(
            QStringLiteral("⚠️ The speech kept through an outage cannot be saved when the display goes"));
    m_saveRequests =
        QObject::connect(qGuiApp, &QGuiApplication::commitDataRequest, &overlay, [&overlay](QSessionManager &) {
            if (LiveTranscription *transcription = overlay.transcriptionViewModel()) {
                Diagnostics::print(QStringLiteral(
                    "ℹ️ The desktop session asks to save: keeping the meeting's kept speech on disk"));
                transcription->keepOnDiskNow(false);
            }
        });
}

SpeechKeptAtSessionEnd::~SpeechKeptAtSessionEnd()
{
    QObject::disconnect(m_saveRequests);
    runningOverlay = nullptr;
}

void SpeechKeptAtSessionEnd::keepAtExit()
{
    MeetingOverlayController *overlay = runningOverlay.exchange(nullptr);
    if (!overlay)
        return;
    if (LiveTranscription *transcription = overlay->transcriptionViewModel()) {
        Diagnostics::print(
            QStringLiteral("⚠️ Exiting during a meeting without its end: keeping its speech on disk"));
        transcription->keepOnDiskNow(true);
    }
}
