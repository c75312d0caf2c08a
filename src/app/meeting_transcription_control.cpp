/*
 * Holds at most one transcription chain: showAssistant builds it around a fresh capture and starts
 * it, and stopTranscription takes it out and stops it. m_isStarting and startFinished order the
 * two, so a stop never overtakes a start still awaiting.
 */
#include "app/meeting_transcription_control.h"

#include "audio/audio_capture_coordinating.h"
#include "overlay/meeting_ended_prompt.h"
#include "transcription/meeting_transcription_view_model.h"

#include <QCoro/QCoroSignal>
#include <QPointer>

MeetingTranscriptionControl::MeetingTranscriptionControl(CaptureFactory makeCapture, MeetingTranscriptionSettings settings,
                                                         LiveTranscriptSink &sink, QObject *parent)
    : QObject(parent)
    , m_makeCapture(std::move(makeCapture))
    , m_settings(std::move(settings))
    , m_sink(sink)
{
}

MeetingTranscriptionControl::~MeetingTranscriptionControl() = default;

void MeetingTranscriptionControl::showAssistant()
{
    // A second call while a chain exists does nothing, so no second capture is made.
    if (m_transcription)
        return;
    m_transcription = makeMeetingTranscription(m_makeCapture(), m_settings, &m_sink);
    start();
}

QCoro::Task<void> MeetingTranscriptionControl::start()
{
    m_isStarting = true;
    // If the control is destroyed during the await, the flag and signal are skipped.
    QPointer<MeetingTranscriptionControl> self(this);
    // Never fails; a failure shows in the chain's error message. The chain stays until stopped.
    co_await m_transcription->startTranscription();
    if (!self)
        co_return;
    m_isStarting = false;
    Q_EMIT startFinished();
}

QCoro::Task<void> MeetingTranscriptionControl::stopTranscription()
{
    QPointer<MeetingTranscriptionControl> self(this);
    // A start still under way would start the capture after a stop: let it finish first.
    while (self && m_isStarting)
        co_await qCoro(this, &MeetingTranscriptionControl::startFinished);
    if (!self || !m_transcription)
        co_return;
    // Moving the chain out clears m_transcription at once, so a later stop finds nothing and a new
    // showAssistant builds afresh, while this local keeps the old chain alive through its stop.
    std::unique_ptr<MeetingTranscriptionViewModel> transcription = std::move(m_transcription);
    co_await transcription->stopTranscription();
}

void MeetingTranscriptionControl::showMeetingEndedPrompt()
{
    if (m_meetingEndedPrompt)
        m_meetingEndedPrompt->show();
}
