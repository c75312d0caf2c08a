#pragma once

// What the live-meeting side asks of the meeting overlay: show the assistant once the live meeting
// exists, and ask whether the meeting ended when its window is gone. The overlay controller
// (MeetingOverlayController) is the one; the meeting's transcription chains are not its own
// (MeetingTranscriptionControl).
class MeetingOverlayControl
{
public:
    virtual ~MeetingOverlayControl() = default;

    virtual void showAssistant() = 0;
    // "Did the meeting end?": its answer ends the meeting or lifts the suspended end detection.
    virtual void showMeetingEndedPrompt() = 0;
};
