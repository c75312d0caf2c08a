#include "documents/pausable_child.h"

#include <QProcess>

#include <algorithm>

#include <signal.h>
#include <time.h>

namespace {

// How soon the processor time is looked at again, at the least, once little of it is left.
constexpr int kShortestLookMs = 10;

} // namespace

PausableChild::PausableChild(QProcess &process, Limits limits)
    : QObject(&process)
    , m_process(process)
    , m_limits(limits)
{
    m_processorLook.setSingleShot(true);
    connect(&m_processorLook, &QTimer::timeout, this, &PausableChild::lookAtProcessorTime);
    m_wallLimit.setSingleShot(true);
    connect(&m_wallLimit, &QTimer::timeout, this, &PausableChild::end);
    lookAtProcessorTime();
    m_wallLimit.start(limits.wallMs);
}

bool PausableChild::canPause() const
{
    // A child still starting has its id already: it may be paused before it runs the program.
    return !m_paused && !m_ended && m_process.state() != QProcess::NotRunning && m_process.processId() > 0;
}

void PausableChild::pause()
{
    if (!canPause())
        return;
    m_remainingWallMs = std::max(0, m_wallLimit.remainingTime());
    m_wallLimit.stop();
    m_processorLook.stop();
    m_paused = true;
    ::kill(pid_t(m_process.processId()), SIGSTOP);
}

void PausableChild::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    m_wallLimit.start(m_remainingWallMs);
    lookAtProcessorTime();
    if (m_process.state() != QProcess::NotRunning)
        ::kill(pid_t(m_process.processId()), SIGCONT);
}

int PausableChild::processorMs() const
{
    clockid_t clock;
    timespec used{};
    if (m_process.state() == QProcess::NotRunning || m_process.processId() <= 0
        || clock_getcpuclockid(pid_t(m_process.processId()), &clock) != 0 || clock_gettime(clock, &used) != 0)
        return 0;
    return int(used.tv_sec * 1000 + used.tv_nsec / 1'000'000);
}

void PausableChild::lookAtProcessorTime()
{
    const int left = m_limits.processorMs - processorMs();
    if (left <= 0) {
        end();
        return;
    }
    // The child runs one thread: it uses its processor time no faster than the wall clock goes.
    m_processorLook.start(std::max(left, kShortestLookMs));
}

void PausableChild::end()
{
    m_ended = true;
    m_processorLook.stop();
    m_wallLimit.stop();
    m_process.kill();
}
