#pragma once

#include "session/meeting_overlay_control.h"
#include "transcription/meeting_transcription_chain.h"

#include <QObject>

#include <functional>
#include <memory>

class AudioCaptureCoordinating;
class LiveTranscriptSink;
class MeetingEndedPrompt;
class MeetingTranscriptionViewModel;

// The overlay's part in a live meeting until the overlay controller exists: shows no assistant,
// but runs the meeting's transcription and asks whether the meeting ended. Showing the assistant
// builds a new chain around a new capture and starts it; its segments go to the sink (the session
// manager). Stopping waits for a start still under way, stops capture and streaming (the
// service's last turns still arrive) and drops the chain.
class MeetingTranscriptionControl final : public QObject, public MeetingOverlayControl
{
    Q_OBJECT

public:
    using CaptureFactory = std::function<std::unique_ptr<AudioCaptureCoordinating>()>;

    // sink must outlive this control.
    MeetingTranscriptionControl(CaptureFactory makeCapture, MeetingTranscriptionSettings settings,
                                LiveTranscriptSink &sink, QObject *parent = nullptr);
    ~MeetingTranscriptionControl() override;

    void showAssistant() override;
    QCoro::Task<void> stopTranscription() override;
    // Asks through `prompt` (made after the coordinator it ends meetings with); none asks nothing.
    void setMeetingEndedPrompt(MeetingEndedPrompt *prompt) { m_meetingEndedPrompt = prompt; }
    void showMeetingEndedPrompt() override;

    // The running chain, or null.
    MeetingTranscriptionViewModel *transcription() const { return m_transcription.get(); }

Q_SIGNALS:
    void startFinished();

private:
    QCoro::Task<void> start();

    CaptureFactory m_makeCapture;
    MeetingTranscriptionSettings m_settings;
    LiveTranscriptSink &m_sink;
    std::unique_ptr<MeetingTranscriptionViewModel> m_transcription;
    bool m_isStarting = false;
    MeetingEndedPrompt *m_meetingEndedPrompt = nullptr;
};
