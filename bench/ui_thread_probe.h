#pragma once

#include <QElapsedTimer>
#include <QTimer>

// A timer on the UI thread that notes the longest time between two of its turns while it lives:
// how long the window, at worst, answered nothing.
class UiThreadProbe
{
public:
    UiThreadProbe()
    {
        m_sinceLast.start();
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer,
                         [this] { m_worst = qMax(m_worst, m_sinceLast.restart()); });
        m_timer.start(kIntervalMilliseconds);
    }

    qint64 worstGapMilliseconds() const { return qMax(m_worst, m_sinceLast.elapsed()); }

private:
    static constexpr int kIntervalMilliseconds = 5;

    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_worst = 0;
};
