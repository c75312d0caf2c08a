#pragma once

#include "transcription/transcript_segment.h"

#include <QList>

#include <chrono>

// A meeting's stored transcript with lines that may already be in it (speech kept on disk, added
// again by a recovery that ran before and whose reply never came). A line's identity in its
// meeting is its source and its capture time: a line is already stored when a stored line has its
// speaker and was captured within kSameCapture of it (the same turn, recognised once more), or has
// its speaker and its words within kSameWords of it.
namespace TranscriptMerge {

inline constexpr std::chrono::milliseconds kSameCapture{250};
inline constexpr std::chrono::milliseconds kSameWords{1500};

struct Merged
{
    QList<TranscriptSegment> transcript; // in time order
    qsizetype added = 0;                 // lines that were not stored yet
};

// The stored lines, then those of `lines` that are not stored yet (nor earlier in `lines`), in
// time order (lines of the same time keep their order).
Merged merge(QList<TranscriptSegment> stored, const QList<TranscriptSegment> &lines);

} // namespace TranscriptMerge
