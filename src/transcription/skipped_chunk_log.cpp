/*
 * Counts chunks skipped in one outage, printing a line for the first and the total when the outage
 * ends.
 */
#include "transcription/skipped_chunk_log.h"

#include "core/diagnostics.h"

void SkippedChunkLog::skipped()
{
    if (m_count++ == 0)
        Diagnostics::print(QStringLiteral("⚠️ AssemblyAI: Not ready for audio, skipping chunk"));
}

void SkippedChunkLog::outageEnded()
{
    if (m_count > 0)
        Diagnostics::print(QStringLiteral("⚠️ AssemblyAI: Not ready for audio, skipped %1 chunks").arg(m_count));
    m_count = 0;
}
