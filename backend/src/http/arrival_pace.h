#pragma once

#include <QtGlobal>

#include <vector>

// Whether the bytes of one part of a request (its head, or its body) arrive at least at a floor
// rate. The rate is judged over a window of the last seconds, its pauses (stops of kPauseMs or
// longer, and the stop under way) forgiven up to a few seconds of it: a link that stops now and then (a laptop on Wi-Fi)
// keeps its request, while a sender that stays below the floor, or sends a little between long
// pauses, is found out within the window.
class ArrivalPace
{
public:
    // A shorter stop is part of sending slowly.
    static constexpr qint64 kPauseMs = 2000;

    ArrivalPace(qint64 windowMs, qint64 forgivenPauseMs);

    // The part begins: nothing of it has arrived yet.
    void start(qint64 nowMs);
    // So much of the part has arrived by now, read or waiting in the system.
    void note(qint64 nowMs, qint64 arrivedBytes);
    // Whether, once graceMs have passed since the start, what arrived over the window (the pauses
    // forgiven taken off its time) falls short of the floor.
    bool isBelow(qint64 nowMs, qint64 floorBytesPerSecond, qint64 graceMs) const;

private:
    struct Sample
    {
        qint64 atMs;
        qint64 arrivedBytes;
    };
    // How much of the window from windowStartMs to nowMs passed in pauses.
    qint64 pausedMs(qint64 windowStartMs, qint64 nowMs) const;

    qint64 m_windowMs;
    qint64 m_forgivenPauseMs;
    qint64 m_startMs = 0;
    std::vector<Sample> m_samples; // when the arrived bytes grew, oldest first
};
