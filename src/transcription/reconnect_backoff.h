#pragma once

#include <chrono>

// The waits between attempts to reopen something that dropped: the first wait, then twice the
// one before, never more than the ceiling (1, 2, 4, 8, 16, 30, 30 ... seconds by default).
// reset() after a success starts again from the first wait.
struct ReconnectSchedule
{
    std::chrono::milliseconds first{std::chrono::seconds(1)};
    std::chrono::milliseconds ceiling{std::chrono::seconds(30)};
};

class ReconnectBackoff
{
public:
    using Schedule = ReconnectSchedule;

    explicit ReconnectBackoff(Schedule schedule = {});

    // The wait before the next attempt.
    std::chrono::milliseconds next();
    void reset();

private:
    Schedule m_schedule;
    std::chrono::milliseconds m_next;
};
