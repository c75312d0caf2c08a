#pragma once

#include <chrono>
#include <functional>

// The waits between attempts to reopen something that dropped: the first wait, then twice the
// one before, never more than the ceiling (1, 2, 4, 8, 16, 30, 30 ... seconds by default), each
// moved by up to ±jitter of itself at random, so that clients that dropped together do not come
// back together. reset() after a success starts again from the first wait.
struct ReconnectSchedule
{
    std::chrono::milliseconds first{std::chrono::seconds(1)};
    std::chrono::milliseconds ceiling{std::chrono::seconds(30)};
    double jitter = 0.0;
};

class ReconnectBackoff
{
public:
    using Schedule = ReconnectSchedule;

    // unitRandom: a number in [0, 1) for each wait (the system's generator when none).
    explicit ReconnectBackoff(Schedule schedule = {}, std::function<double()> unitRandom = {});

    // The wait before the next attempt.
    std::chrono::milliseconds next();
    void reset();

private:
    Schedule m_schedule;
    std::function<double()> m_unitRandom;
    std::chrono::milliseconds m_next;
};
