#pragma once

#include "platform/clock/timer.h"

#include <QList>
#include <QPointer>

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
    // One timeout of every active timer started with that interval (those alive at the call).
    void fireActive(std::chrono::milliseconds interval) const;

private:
    QList<QPointer<FakeTimer>> m_timers;
};
