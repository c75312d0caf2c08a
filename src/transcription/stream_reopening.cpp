/*
 * Hands out one reopen at a time. schedule marks one as pending and returns the back-off's next
 * wait with the current reopen count as its ticket. reopening clears the pending mark and moves
 * the count on. audioSent resets the back-off once a stream has lasted kStreamHeld.
 */
#include "transcription/stream_reopening.h"

#include <algorithm>

StreamReopening::StreamReopening(ReconnectBackoff::Schedule schedule)
    : m_backoff(schedule)
{
}

std::optional<StreamReopening::Scheduled> StreamReopening::schedule(bool finishing)
{
    if (m_scheduled)
        return std::nullopt;
    m_scheduled = true;
    std::chrono::milliseconds wait = m_backoff.next();
    if (finishing)
        wait = std::min<std::chrono::milliseconds>(wait, kFinishingReconnect);
    // The ticket is the count at scheduling time; it stays current only until the next reopening
    // call.
    return Scheduled{wait, m_reopens};
}

void StreamReopening::reopening()
{
    m_scheduled = false;
    // Bumping the count makes every ticket handed out earlier fail isCurrent, so a reopen already
    // overtaken does nothing.
    ++m_reopens;
}

void StreamReopening::audioSent(const QDateTime &now)
{
    if (m_streamBegan.isValid() && m_streamBegan.msecsTo(now) >= std::chrono::milliseconds(kStreamHeld).count()) {
        m_backoff.reset();
        m_streamBegan = {};
    }
}
