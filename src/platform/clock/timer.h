#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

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

// Fires only when the test says so, and only while started.
class FakeTimer final : public Timer
{
    Q_OBJECT

public:
    void start(std::chrono::milliseconds interval) override;
    void stop() override { m_active = false; }
    bool isActive() const override { return m_active; }

    std::chrono::milliseconds interval() const { return m_interval; }
    // How often start() was called.
    int starts() const { return m_starts; }
    // One timeout, when active.
    void fire();

private:
    bool m_active = false;
    int m_starts = 0;
    std::chrono::milliseconds m_interval{0};
};

// Keeps a view of every timer it made, in the order they were made.
class FakeTimerSource final : public TimerSource
{
public:
    std::unique_ptr<Timer> makeTimer() override;

    // The index-th timer made; null when it is gone or was never made.
    FakeTimer *timer(int index) const { return index < m_timers.size() ? m_timers.at(index).data() : nullptr; }
    int count() const { return int(m_timers.size()); }

private:
    QList<QPointer<FakeTimer>> m_timers;
};
