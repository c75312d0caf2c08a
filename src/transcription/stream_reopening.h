#pragma once

#include "transcription/reconnect_backoff.h"

#include <QDateTime>
#include <QtGlobal>

#include <chrono>
#include <optional>

// When a lost stream is opened again: one reopen scheduled at a time, after the back-off's next
// wait (no longer than kFinishingReconnect while the end waits to send kept audio), and a back-off
// that starts again from its first wait once a stream has taken audio for kStreamHeld. A reopen
// made at once overtakes the one scheduled, which then does nothing.
class StreamReopening
{
public:
    // How long a stream must take audio before a later loss starts the back-off from its first wait.
    static constexpr std::chrono::seconds kStreamHeld{20};
    // While the end waits to send kept audio, a stream that is down is tried at least this often.
    static constexpr std::chrono::seconds kFinishingReconnect{2};

    // A reopen to run after `wait`, if `ticket` is still current then.
    struct Scheduled
    {
        std::chrono::milliseconds wait;
        quint64 ticket;
    };

    explicit StreamReopening(ReconnectBackoff::Schedule schedule);

    // The next reopen to schedule; none while one is scheduled already.
    std::optional<Scheduled> schedule(bool finishing);
    // The reopen of `ticket` has not been overtaken.
    bool isCurrent(quint64 ticket) const { return ticket == m_reopens; }
    // A reopen runs now (the scheduled one or one at once): the next loss schedules again.
    void reopening();

    // The stream has begun ("Begin"), or it is lost.
    void streamBegan(const QDateTime &now) { m_streamBegan = now; }
    void streamLost() { m_streamBegan = {}; }
    // The stream took audio at `now`: once it has held long enough, the next loss starts afresh.
    void audioSent(const QDateTime &now);

private:
    ReconnectBackoff m_backoff;
    bool m_scheduled = false;
    quint64 m_reopens = 0;
    QDateTime m_streamBegan; // null once the back-off was reset
};
