#pragma once

#include "transcription/transcript_segment.h"

#include <QList>

// Where the live transcription hands the whole transcript so far after each finished segment,
// and says whether it still holds audio kept through an outage whose turns may yet come.
class LiveTranscriptSink
{
public:
    virtual ~LiveTranscriptSink() = default;
    virtual void updateTranscript(QList<TranscriptSegment> transcript) = 0;
    // Audio kept through an outage waits to be sent, or was sent and its last turns are not back.
    virtual void holdKeptAudio(bool held) = 0;
};
