#pragma once

#include <QtGlobal>

#include <optional>

// The wait for the last turns of audio kept through an outage, once it has all gone out: where it
// ends in the stream. The turns count as back once a finished turn reaches past that end, or when
// the wait's time-out comes; a lost stream ends the wait (its unfinished audio is kept again), and
// a time-out of an earlier wait does nothing.
class KeptAudioTurns
{
public:
    // Awaits the turns up to endMs; the ticket tells this wait's time-out.
    quint64 await(qint64 endMs);
    bool isAwaited() const { return m_endMs.has_value(); }
    // A finished turn heard up to wordsEndMs. True when it ends the wait.
    bool reachedBy(qint64 wordsEndMs);
    // The time-out of the wait of `ticket`. True when it ended that wait.
    bool timeOut(quint64 ticket);
    // The stream is lost: the wait ends, and a time-out still to come does nothing.
    void streamLost();
    // What they would carry is kept elsewhere: the wait ends.
    void forget() { m_endMs.reset(); }

private:
    std::optional<qint64> m_endMs;
    quint64 m_waits = 0;
};
