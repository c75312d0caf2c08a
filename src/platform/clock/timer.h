#pragma once

#include <QList>
#include <QObject>

#include <chrono>
#include <memory>

// A repeating timer on the event loop, behind an interface so tests fire it by hand.
class Timer : public QObject
{
    Q_OBJECT

public:
    // Fires every interval from now on; a running timer starts over with the new interval.
    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;

Q_SIGNALS:
    void timeout();
};

// Makes the timers of one object; each owner keeps its own.
class TimerSource
{
public:
    virtual ~TimerSource() = default;
    virtual std::unique_ptr<Timer> makeTimer() = 0;
};

class QtTimerSource final : public TimerSource
{
public:
    std::unique_ptr<Timer> makeTimer() override;
};
