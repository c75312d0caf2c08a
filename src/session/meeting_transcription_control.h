#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

class MeetingSession;

// What the live-meeting side asks of the meeting's transcription chains: start the meeting's chain
// once the live meeting exists, stop and drop it when the meeting ends, and bound the stops still
// under way when the app quits. MeetingTranscriptions is the one.
class MeetingTranscriptionControl
{
public:
    virtual ~MeetingTranscriptionControl() = default;

    // Builds a chain whose lines go to that live session and starts it, when none runs; does
    // nothing otherwise.
    virtual void startIfNone(std::shared_ptr<MeetingSession> session) = 0;
    // Stops and drops the running chain; does nothing when none runs. Audio kept through an outage
    // is sent for at most keptAudioWait first.
    virtual QCoro::Task<void> stopRunning(std::chrono::milliseconds keptAudioWait) = 0;
    // A quit's bound: the chains still stopping send kept audio and await their last turns for at
    // most keptAudioWait from now.
    virtual void shortenStops(std::chrono::milliseconds keptAudioWait) = 0;
};
