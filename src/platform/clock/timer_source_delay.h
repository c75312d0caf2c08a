#pragma once

#include "platform/clock/delay.h"

class TimerSource;

// A wait on a timer of a source, made for that wait alone: where the rest of an object's time
// goes through timers, its waits go the same way (and a test fires them by hand).
class TimerSourceDelay final : public Delay
{
public:
    // The source (not owned) outlives every wait.
    explicit TimerSourceDelay(TimerSource &timers);
    QCoro::Task<void> wait(std::chrono::milliseconds duration) override;

private:
    TimerSource &m_timers;
};
