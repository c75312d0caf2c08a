#pragma once

#include <QtGlobal>

// How far a stream's audio may run ahead of real time: a client may send `burstMs` of audio at
// once and, after that, keep sending at up to `pace` times real time. The allowance grows by
// `pace` milliseconds of audio for every millisecond that passes and never beyond the burst.
class AudioPaceGuard
{
public:
    struct Limits
    {
        qint64 burstMs = 0;
        double pace = 1.0;
    };

    explicit AudioPaceGuard(Limits limits);

    // Takes `audioMs` of audio that arrived `elapsedMs` after the stream began (never less than
    // the time given before); false, and nothing taken, when it is more than the allowance.
    bool admit(qint64 audioMs, qint64 elapsedMs);

private:
    Limits m_limits;
    double m_allowanceMs;
    qint64 m_lastElapsedMs = 0;
};
