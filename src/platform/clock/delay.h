#pragma once

#include <QCoro/QCoroTask>

#include <chrono>

// Waiting for a while, behind an interface so tests decide when the time has passed.
class Delay
{
public:
    virtual ~Delay() = default;
    virtual QCoro::Task<void> wait(std::chrono::milliseconds duration) = 0;
};

// A real, precise timer on the event loop.
class TimerDelay final : public Delay
{
public:
    QCoro::Task<void> wait(std::chrono::milliseconds duration) override;
};
