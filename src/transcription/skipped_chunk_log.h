#pragma once

#include <QString>

// The "not ready for audio" line of one outage: printed for the first chunk skipped, the others
// only counted; when the stream is ready again (or closed), one line says how many were skipped.
class SkippedChunkLog
{
public:
    // A chunk was skipped; prints the line for the first one of an outage.
    void skipped();
    // The outage is over: prints how many chunks it skipped (nothing when none) and starts afresh.
    void outageEnded();

    int count() const { return m_count; }

private:
    int m_count = 0;
};
