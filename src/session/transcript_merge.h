#pragma once

#include "transcription/transcript_segment.h"

#include <QList>

// A meeting's stored transcript with lines that may already be in it (the lines kept on disk,
// added again by a recovery that ran before and whose reply never came). A line's identity in its
// meeting is exact: its speaker, its capture time to the millisecond (as timestamps travel) and its
// words (without case or punctuation). The same line comes back the same; the same words said again
// a moment later, or the next part of a turn split by speaker, are lines of their own.
namespace TranscriptMerge {

struct Merged
{
    QList<TranscriptSegment> transcript; // in time order
    qsizetype added = 0;                 // lines that were not stored yet
};

// The stored lines, then those of `lines` that are not stored yet (nor earlier in `lines`), in
// time order (lines of the same time keep their order).
Merged merge(QList<TranscriptSegment> stored, const QList<TranscriptSegment> &lines);

} // namespace TranscriptMerge
