#include "documents/pausable_child.h"

#include <QProcess>

#include <algorithm>

#include <signal.h>

PausableChild::PausableChild(QProcess &process, int timeLimitMs)
    : QObject(&process)
    , m_process(process)
    , m_timeLimitMs(timeLimitMs)
{
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, &m_process, &QProcess::kill);
    m_limit.start(timeLimitMs);
}

bool PausableChild::canPause() const
{
    // A child still starting has its id already: it may be paused before it runs the program.
    return !m_paused && m_limit.isActive() && m_process.state() != QProcess::NotRunning && m_process.processId() > 0;
}

void PausableChild::pause()
{
    if (!canPause())
        return;
    m_remainingMs = std::max(0, m_limit.remainingTime());
    m_limit.stop();
    m_paused = true;
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void PausableChild::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_limit.start(m_remainingMs);
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

int PausableChild::runningMs() const
{
    const int remaining = m_paused ? m_remainingMs : std::max(0, m_limit.remainingTime());
    return m_timeLimitMs - remaining;
}
