#pragma once

#include "platform/clock/delay.h"

#include <QList>
#include <QObject>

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
