#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

// What the live-meeting side asks of the meeting overlay: show the assistant once the live meeting
// exists (which also starts the meeting's transcription), stop and drop the transcription when
// the meeting ends, and ask whether the meeting ended when its window is gone. The overlay
// controller (MeetingOverlayController) is the one.
class MeetingOverlayControl
{
public:
    virtual ~MeetingOverlayControl() = default;

    virtual void showAssistant() = 0;
    // Does nothing when no transcription runs. Audio kept through an outage is sent for at most
    // keptAudioWait first.
    virtual QCoro::Task<void> stopTranscription(std::chrono::milliseconds keptAudioWait) = 0;
    // A quit's bound: the transcriptions still stopping send kept audio and await their last
    // turns for at most keptAudioWait from now.
    virtual void shortenStops(std::chrono::milliseconds keptAudioWait) = 0;
    // "Did the meeting end?": its answer ends the meeting or lifts the suspended end detection.
    virtual void showMeetingEndedPrompt() = 0;
};

