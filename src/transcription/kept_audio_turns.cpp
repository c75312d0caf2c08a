/*
 * Holds one wait as its end time and counts waits; a stale ticket no longer matches the count.
 */
#include "transcription/kept_audio_turns.h"

quint64 KeptAudioTurns::await(qint64 endMs)
{
    m_endMs = endMs;
    return ++m_waits;
}

bool KeptAudioTurns::reachedBy(qint64 wordsEndMs)
{
    if (!m_endMs || wordsEndMs < *m_endMs)
        return false;
    m_endMs.reset();
    return true;
}

bool KeptAudioTurns::timeOut(quint64 ticket)
{
    // Each await and each streamLost raise m_waits, so earlier tickets fail here.
    if (ticket != m_waits)
        return false;
    m_endMs.reset();
    return true;
}

void KeptAudioTurns::streamLost()
{
    m_endMs.reset();
    ++m_waits;
}
