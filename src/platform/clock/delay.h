#pragma once

#include <QCoro/QCoroTask>
#include <QObject>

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

// Waits until the test calls elapse(); records what was asked for.
class FakeDelay final : public QObject, public Delay
{
    Q_OBJECT

public:
    QCoro::Task<void> wait(std::chrono::milliseconds duration) override;

    // Ends every wait under way.
    void elapse() { Q_EMIT elapsed(); }
    const QList<std::chrono::milliseconds> &requested() const { return m_requested; }

Q_SIGNALS:
    void elapsed();

private:
    QList<std::chrono::milliseconds> m_requested;
};
