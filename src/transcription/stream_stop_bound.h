#pragma once

#include <QDateTime>

#include <chrono>

// How long a stream's stop may still wait (for kept audio to go out, for the last turns): its own
// bound, set when it begins, and a quit's, which shortens a stop under way or one still to come.
class StreamStopBound
{
public:
    // A stop begins at `now`: its waits end keptAudioWait later, or at a quit's bound if sooner.
    void begin(const QDateTime &now, std::chrono::milliseconds keptAudioWait);
    // What is left of the stop's waits at `now`; 0 once it has run out.
    std::chrono::milliseconds timeLeft(const QDateTime &now) const;
    // A wait for the last turns: as given, or what is left of the stop once a quit has bounded it.
    std::chrono::milliseconds withinBound(std::chrono::milliseconds wait, const QDateTime &now) const;
    // A quit's bound, `wait` from `now`, unless an earlier one ends sooner. True when it shortens a
    // stop under way (its waits must then end sooner).
    bool shorten(const QDateTime &now, std::chrono::milliseconds wait);

private:
    QDateTime m_deadline;  // once a stop has begun: when its waits end
    QDateTime m_quitBound; // set by a quit: the latest any stop's waits may end
};
