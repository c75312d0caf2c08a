#pragma once

#include "transcription/transcript_segment.h"

#include <QList>

// Where the live transcription hands the whole transcript so far after each finished segment.
class LiveTranscriptSink
{
public:
    virtual ~LiveTranscriptSink() = default;
    virtual void updateTranscript(QList<TranscriptSegment> transcript) = 0;
};
